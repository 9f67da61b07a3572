// SPDX-License-Identifier: MIT
#include "ReplaceFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr ConvertResult Failed(ConvertStatus status, int error) {
    return {status, error};
}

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
            errno = EIO;  // no progress and no error: give up rather than spin
            return false;
        }
    }
    return true;
}

// What is at the target now: nothing, a file whose permission bits the new one keeps, or
// something else that is simply replaced (a link). Empty with `result` set when the
// target must not or cannot be replaced.
struct TargetState {
    bool exists = false;
    std::optional<mode_t> keptMode;
};

// The permission bits a new file gets, read once from the kernel's view of the process
// (the umask cannot be read without changing it, which other threads would see).
std::optional<mode_t> NewFileMode() {
    static const std::optional<mode_t> mode = []() -> std::optional<mode_t> {
        std::FILE* status = std::fopen("/proc/self/status", "re");
        if (status == nullptr) {
            return std::nullopt;
        }
        std::optional<mode_t> found;
        char line[256];
        unsigned mask = 0;
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                found = 0666 & ~static_cast<mode_t>(mask);
                break;
            }
        }
        std::fclose(status);
        return found;
    }();
    return mode;
}

std::optional<TargetState> InspectTarget(const std::filesystem::path& target,
                                         ConvertResult& result) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return TargetState{false, std::nullopt};
        }
        result = Failed(ConvertStatus::OutputNotCreated, errno);
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        result = Failed(ConvertStatus::OutputNotCreated, EISDIR);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        return TargetState{true, std::nullopt};
    }
    // Creating over a read-only file fails on the platform this tool came from; the user's
    // own protection of a file is kept here too.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        result = Failed(ConvertStatus::TargetReadOnly, errno);
        return std::nullopt;
    }
    return TargetState{true, info.st_mode & 0777};
}

// The output file under way: unnamed until complete where the file system allows it.
class PendingFile {
  public:
    PendingFile(std::filesystem::path folder, std::filesystem::path target)
        : folder_(std::move(folder)), target_(std::move(target)) {}
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() { Discard(); }

    // 0 or the error that kept any file from being made.
    int Create(bool unnamed) {
        if (unnamed) {
            fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (fd_ >= 0) {
                return 0;
            }
            // The file system or kernel has no unnamed files: a named one, removed on failure.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
                return errno;
            }
        }
        for (int attempt = 0; attempt < 64; ++attempt) {
            name_ = TemporaryName(folder_);
            // Mode 0666 lets the kernel apply the umask, as for any new file.
            fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST) {
                break;
            }
        }
        if (fd_ < 0) {
            name_.clear();
            return errno;
        }
        return 0;
    }

    int Descriptor() const { return fd_; }

    // Gives the complete file the target's name; 0 or the error. `replacing`: something
    // stands at the target's name.
    int Publish(bool replacing) {
        if (name_.empty()) {
            // An unnamed file is linked in through its descriptor. Straight to the target
            // when nothing is there, else under a temporary name that replaces it.
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            if (!replacing) {
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(),
                             AT_SYMLINK_FOLLOW) == 0) {
                    return CloseLinked(target_);
                }
                if (errno != EEXIST) {
                    return errno;
                }
            }
            for (int attempt = 0; attempt < 64; ++attempt) {
                std::filesystem::path name = TemporaryName(folder_);
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) ==
                    0) {
                    name_ = std::move(name);
                    break;
                }
                if (errno != EEXIST) {
                    return errno;
                }
            }
            if (name_.empty()) {
                return EEXIST;
            }
        }
        const int closed = Close();
        if (closed != 0) {
            return closed;
        }
        if (::rename(name_.c_str(), target_.c_str()) != 0) {
            return errno;
        }
        name_.clear();
        return 0;
    }

  private:
    int Close() {
        const int result = ::close(fd_) == 0 ? 0 : errno;
        fd_ = -1;
        return result;
    }

    // The file got the target's name while still open; a failed close (a network file
    // system's late write error) takes that name back, as nothing stood there before.
    int CloseLinked(const std::filesystem::path& linked) {
        const int closed = Close();
        if (closed != 0) {
            ::unlink(linked.c_str());
        }
        return closed;
    }

    void Discard() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (!name_.empty()) {
            ::unlink(name_.c_str());
            name_.clear();
        }
    }

    std::filesystem::path folder_;
    std::filesystem::path target_;
    std::filesystem::path name_;  // the temporary name, while there is one
    int fd_ = -1;
};

// Unnamed files can only be named through /proc; without it they are not used.
bool CanLinkUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

}  // namespace

ConvertResult ReplaceFile(const std::filesystem::path& target, std::span<iovec> pieces) {
    ConvertResult refused;
    const std::optional<TargetState> state = InspectTarget(target, refused);
    if (!state) {
        return refused;
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    PendingFile file(folder, target);
    if (const int error = file.Create(CanLinkUnnamedFiles()); error != 0) {
        return Failed(ConvertStatus::OutputNotCreated, error);
    }
    if (state->keptMode && state->keptMode != NewFileMode() &&
        ::fchmod(file.Descriptor(), *state->keptMode) != 0) {
        return Failed(ConvertStatus::WriteFailed, errno);
    }
    if (!WriteAll(file.Descriptor(), pieces)) {
        return Failed(ConvertStatus::WriteFailed, errno);
    }
    if (const int error = file.Publish(state->exists); error != 0) {
        return Failed(error == ENOSPC || error == EDQUOT || error == EIO
                          ? ConvertStatus::WriteFailed
                          : ConvertStatus::OutputNotCreated,
                      error);
    }
    return {};
}
