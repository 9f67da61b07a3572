// SPDX-License-Identifier: MIT
#include "RunMoe2Bmp.h"

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "convert/ConvertFile.h"
#include "support/TempDir.h"

namespace moetest {

namespace {

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {  // a terminal whose other side is closed reports EIO
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// A terminal pair whose output is passed on unchanged (no "\n" to "\r\n").
struct Terminal {
    int master = -1;
    int slave = -1;

    Terminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            throw std::runtime_error("no terminal");
        }
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode{};
        if (slave < 0 || ::tcgetattr(slave, &mode) != 0) {
            throw std::runtime_error("no terminal");
        }
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        ::tcsetattr(slave, TCSANOW, &mode);
    }
    ~Terminal() {
        ::close(master);
        if (slave >= 0) {
            ::close(slave);
        }
    }
};

}  // namespace

std::vector<std::uint8_t> ReferenceBmp(const std::filesystem::path& source,
                                       const std::filesystem::path& scratch) {
    const std::filesystem::path bmp = scratch / "reference.bmp";
    return ConvertFile(source, bmp).Ok() ? ReadBytes(bmp) : std::vector<std::uint8_t>();
}

Moe2BmpRun RunMoe2Bmp(const std::vector<std::string>& args, const std::filesystem::path& folder,
                      Stderr stderrTo, const std::function<void()>& beforeExec) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (out == nullptr || err == nullptr) {
        throw std::runtime_error("tmpfile failed");
    }
    std::unique_ptr<Terminal> terminal;
    if (stderrTo == Stderr::Terminal) {
        terminal = std::make_unique<Terminal>();
    }
    std::vector<char*> argv = {const_cast<char*>(MOE2BMP_PATH)};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        const int errFd = terminal ? terminal->slave : ::fileno(err);
        if (::dup2(::fileno(out), STDOUT_FILENO) < 0 || ::dup2(errFd, STDERR_FILENO) < 0 ||
            ::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        if (terminal) {
            ::setenv("TERM", "xterm", 1);  // a terminal that takes escape sequences
        }
        if (beforeExec) {
            beforeExec();
        }
        ::execv(MOE2BMP_PATH, argv.data());
        ::_exit(127);
    }

    Moe2BmpRun run;
    if (terminal) {
        ::close(terminal->slave);
        terminal->slave = -1;
        run.err = ReadAll(terminal->master);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::rewind(out);
    run.out = ReadAll(::fileno(out));
    if (!terminal) {
        std::rewind(err);
        run.err = ReadAll(::fileno(err));
    }
    std::fclose(out);
    std::fclose(err);
    return run;
}

std::function<void()> BindMount(const std::filesystem::path& from,
                                const std::filesystem::path& onto) {
    return [from, onto] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            ::_exit(kNoBindMount);
        }
    };
}

}  // namespace moetest
