// SPDX-License-Identifier: MIT
#include "RunMoe2Bmp.h"

#ifdef _WIN32
#include <windows.h>

#include "convert/platform/windows/Utf16.h"
#else
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "convert/ConvertFile.h"
#include "support/TempDir.h"

namespace moetest {

// Calls with the same scratch folder write over one file, so the bytes are read before returning.
// When the conversion fails the file is not looked at, as it may still hold the picture of an
// earlier call.
std::vector<std::uint8_t> ReferenceBmp(const std::filesystem::path& source,
                                       const std::filesystem::path& scratch) {
    const std::filesystem::path bmp = scratch / "reference.bmp";
    return ConvertFile(source, bmp).Ok() ? ReadBytes(bmp) : std::vector<std::uint8_t>();
}

#ifdef _WIN32
namespace {

// `arg` as CommandLineToArgvW reads it back: quoted, a backslash doubled only before a quote.
std::wstring Quoted(const std::wstring& arg) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            // Held back until the next character shows whether the backslashes stand before a
            // quote.
            ++backslashes;
            continue;
        }
        // Before a quote the held backslashes are doubled and one more escapes the quote: one
        // backslash and a quote become three backslashes and a quote. Before anything else they go
        // out as they came, so C:\x keeps its single one.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L'"';
}

// A file for one of the child's streams, read back afterwards and gone once closed.
HANDLE StreamFile() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"out", 0, name) == 0) {
        throw std::runtime_error("no temporary file for the child's output");
    }
    // TRUE makes the handle one that a child can inherit, without which it could not serve as the
    // child's stream.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    &inherited, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("no temporary file for the child's output");
    }
    return file;
}

std::string ReadBack(HANDLE file) {
    std::string text;
    // The child wrote through its inherited copy of this handle, which shares the file position,
    // so the position stands behind the output.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        text.append(buffer, got);
    }
    CloseHandle(file);
    return text;
}

}  // namespace

// The child is started as Windows starts a program: one command line, read back into its
// arguments by the program. There is no terminal to give it (Stderr::Terminal), and nothing
// runs between the start and the program (`beforeExec`; a bind mount is then told unavailable).
Moe2BmpRun RunMoe2Bmp(const std::vector<std::string>& args, const std::filesystem::path& folder,
                      Stderr stderrTo, const std::function<void()>& beforeExec) {
    if (stderrTo == Stderr::Terminal) {
        throw std::runtime_error("no terminal for a child on Windows");
    }
    // The target is found just when the function holds a StdinFrom itself. Any other function
    // would have to run inside the child, which is not possible here, so the call returns
    // kNoBindMount without starting the program.
    const StdinFrom* stdinFrom = beforeExec ? beforeExec.target<StdinFrom>() : nullptr;
    if (beforeExec && stdinFrom == nullptr) {
        return {kNoBindMount, {}, {}};
    }
    // CreateProcessW gets no program name of its own below and takes it from the first word of the
    // command line; the quotes keep a path with blanks in one word.
    std::wstring command = Quoted(Utf16FromUtf8(MOE2BMP_PATH));
    for (const std::string& arg : args) {
        command += L' ' + Quoted(Utf16FromUtf8(arg));
    }
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE input =
        CreateFileW(stdinFrom != nullptr ? stdinFrom->file.c_str() : L"NUL", GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    const HANDLE out = StreamFile();
    const HANDLE err = StreamFile();
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = input;
    start.hStdOutput = out;
    start.hStdError = err;
    // Wine now and then fails to start a process at all (once in a whole test run, on a
    // loaded machine); nothing of the program has run then, so another try is safe.
    PROCESS_INFORMATION child{};
    for (int attempt = 1;; ++attempt) {
        // The system may write into the command line it is given, hence data() and not a constant
        // string.
        if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                           folder.c_str(), &start, &child)) {
            break;
        }
        if (attempt == 3) {
            throw std::runtime_error("the program could not be started: error " +
                                     std::to_string(GetLastError()));
        }
    }
    CloseHandle(input);
    // The output goes to files, so a child that writes much cannot get stuck on a full pipe while
    // nobody reads. The files are read back only after it has ended.
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    Moe2BmpRun run;
    run.status = static_cast<int>(status);
    run.out = ReadBack(out);
    run.err = ReadBack(err);
    return run;
}

// Empty, as RunMoe2Bmp recognises the type and opens the file itself.
void StdinFrom::operator()() const {}

// What is returned is no StdinFrom, so RunMoe2Bmp answers with kNoBindMount and does not call it.
std::function<void()> BindMount(const std::filesystem::path&, const std::filesystem::path&) {
    return [] {};
}
#else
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
        // O_NOCTTY keeps the pair from becoming the test's controlling terminal. O_CLOEXEC closes
        // these descriptors when the program starts, which leaves it the copies made with dup2.
        // The other side can be opened only after grantpt and unlockpt.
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
        // RunMoe2Bmp closes this side early and sets it to -1, so it is not closed twice.
        if (slave >= 0) {
            ::close(slave);
        }
    }
};

}  // namespace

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
    // The pointers borrow the text of args, which outlives the call. The list is built before the
    // fork and needs the null pointer at its end for execv.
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
        // A child that fails in this preparation ends with 126, and one whose program cannot be
        // started with 127. _exit is used so that buffers and exit handlers copied from the test
        // process do not run a second time.
        if (::dup2(::fileno(out), STDOUT_FILENO) < 0 || ::dup2(errFd, STDERR_FILENO) < 0 ||
            ::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        if (terminal) {
            ::setenv("TERM", "xterm", 1);  // a terminal that takes escape sequences
        }
        // Called last, with the streams, the folder and TERM already set, so the function can
        // change any of them.
        if (beforeExec) {
            beforeExec();
        }
        ::execv(MOE2BMP_PATH, argv.data());
        ::_exit(127);
    }

    Moe2BmpRun run;
    if (terminal) {
        ::close(terminal->slave);
        // The parent's copy has to be closed before reading: while it is open, the read from the
        // master side would not end after the child's exit. -1 tells the destructor that this is
        // done.
        terminal->slave = -1;
        // Read before waiting for the child, because a terminal holds a limited amount and a child
        // writing into a full one would block for ever.
        run.err = ReadAll(terminal->master);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by signal 9 gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Parent and child share one file position, which stands behind the child's output.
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

void StdinFrom::operator()() const {
    // A relative path is taken from the child's folder, as this runs after the change of folder.
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0) {
        ::_exit(125);
    }
}

std::function<void()> BindMount(const std::filesystem::path& from,
                                const std::filesystem::path& onto) {
    // The paths are copied into the function, which may run after the caller's own are gone.
    return [from, onto] {
        // The order matters. The child first gets a mount namespace of its own, then makes its
        // mounts private so that nothing spreads back to the system, and binds the folder last.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            ::_exit(kNoBindMount);
        }
    };
}
#endif

}  // namespace moetest
