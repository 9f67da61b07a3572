#include "ReplaceFile.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>

namespace {

// A name that the file lists never show (a dot file without the .moe ending) and that
// fits any file system's name limit.
std::filesystem::path TemporaryName(const std::filesystem::path& folder) {
    // Seeded without std::random_device, which may throw; O_EXCL settles any collision.
    thread_local std::mt19937_64 random{
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        std::hash<std::thread::id>{}(std::this_thread::get_id()) ^
        static_cast<std::uint64_t>(::getpid())};
    char name[32];
    std::snprintf(name, sizeof name, ".bmpconv-%016llx.tmp",
                  static_cast<unsigned long long>(random()));
    return folder / name;
}

int CreateTemporary(const std::filesystem::path& folder, std::filesystem::path& name) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        name = TemporaryName(folder);
        // Mode 0666 lets the kernel apply the umask, as for any new file.
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

bool WriteAll(int fd, std::span<iovec> pieces) {
    while (!pieces.empty()) {
        const int count = static_cast<int>(std::min<std::size_t>(pieces.size(), IOV_MAX));
        const ssize_t written = ::writev(fd, pieces.data(), count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        auto left = static_cast<std::size_t>(written);
        while (!pieces.empty() && left >= pieces.front().iov_len) {
            left -= pieces.front().iov_len;
            pieces = pieces.subspan(1);
        }
        if (left > 0) {
            pieces.front().iov_base = static_cast<char*>(pieces.front().iov_base) + left;
            pieces.front().iov_len -= left;
        } else if (written == 0 && !pieces.empty() && pieces.front().iov_len > 0) {
            return false;  // no progress and no error: give up rather than spin
        }
    }
    return true;
}

}  // namespace

ReplaceResult ReplaceFile(const std::filesystem::path& target, std::span<iovec> pieces) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::filesystem::path temporary;
    const int fd = CreateTemporary(folder, temporary);
    if (fd < 0) {
        return ReplaceResult::NotCreated;
    }
    const bool written = WriteAll(fd, pieces);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        return ReplaceResult::WriteFailed;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return ReplaceResult::NotCreated;
    }
    return ReplaceResult::Written;
}
