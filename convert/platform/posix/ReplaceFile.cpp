// SPDX-License-Identifier: MIT
#include "convert/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "convert/ReplaceFileSeam.h"
#include "convert/TemporaryName.h"
#include "convert/platform/Streams.h"

namespace {

constexpr ConvertResult Failed(ConvertStatus status, int error) {
    return {status, error};
}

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

// Unnamed files are named by their descriptor where the kernel lets the process that
// opened one do so (Linux 6.10), else through /proc; without either they are not used.
bool CanLinkUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// Cleared once a link by descriptor is refused where the one through /proc is not. The
// path through /proc/self/fd costs a look-up of each of its parts and of the magic link:
// for a small picture about a tenth of its whole write.
std::atomic<bool> linksByDescriptor = true;

// The output file under way: unnamed until complete where the file system allows it.
// Every name is relative to the target's folder descriptor (`dir_`).
class PendingFile {
  public:
    // `byDescriptor`: an unnamed file may be linked by its descriptor where the kernel
    // lets it.
    PendingFile(const FileAt& target, bool byDescriptor)
        : dir_(target.Folder()), target_(target.Name()), byDescriptor_(byDescriptor) {
        const std::size_t slash = target_.rfind('/');
        if (slash != std::string::npos) {
            prefix_ = target_.substr(0, slash + 1);
        }
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() { Discard(); }

    // 0 or the error that kept any file from being made.
    int Create(bool unnamed) {
        if (unnamed) {
            fd_ = ::openat(dir_, prefix_.empty() ? "." : prefix_.c_str(),
                           O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (fd_ >= 0) {
                return 0;
            }
            // The file system or kernel has no unnamed files: a named one, removed on failure.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
                return errno;
            }
        }
        for (int attempt = 0; attempt < 64; ++attempt) {
            name_ = prefix_ + TemporaryName();
            // Mode 0666 lets the kernel apply the umask, as for any new file.
            fd_ = ::openat(dir_, name_.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST) {
                break;
            }
        }
        if (fd_ < 0) {
            const int error = errno;
            name_.clear();
            return error;
        }
        return 0;
    }

    int Descriptor() const { return fd_; }

    bool Unnamed() const { return name_.empty(); }

    // Gives the complete unnamed file the target's name when no file has it; 0, EEXIST
    // when one has, or the error.
    int LinkNew() {
        if (const int error = Link(target_); error != 0) {
            return error;
        }
        // The file has the target's name while still open; a failed close (a network file
        // system's late write error) takes that name back, as nothing stood there before.
        if (const int closed = Close(); closed != 0) {
            ::unlinkat(dir_, target_.c_str(), 0);
            return closed;
        }
        return 0;
    }

    // Gives the complete file the target's name in place of what stands there; 0 or the
    // error.
    int Replace() {
        if (name_.empty()) {
            // Linked in under a temporary name first, which then replaces the target.
            for (int attempt = 0; attempt < 64 && name_.empty(); ++attempt) {
                std::string name = prefix_ + TemporaryName();
                if (const int error = Link(name); error == 0) {
                    name_ = std::move(name);
                } else if (error != EEXIST) {
                    return error;
                }
            }
            if (name_.empty()) {
                return EEXIST;
            }
        }
        if (const int closed = Close(); closed != 0) {
            return closed;
        }
        if (::renameat(dir_, name_.c_str(), dir_, target_.c_str()) != 0) {
            return errno;
        }
        name_.clear();
        return 0;
    }

  private:
    // Gives the unnamed file the name `name` (relative to dir_); 0 or the error. A kernel
    // that does not let this process link by descriptor says ENOENT, as a missing folder
    // does, and a sandbox may say anything: any failure but a taken name is tried again
    // through /proc, and only a link there that works turns the first way off.
    int Link(const std::string& name) {
        const bool byDescriptor =
            byDescriptor_ && linksByDescriptor.load(std::memory_order_relaxed);
        if (byDescriptor) {
            if (::linkat(fd_, "", dir_, name.c_str(), AT_EMPTY_PATH) == 0) {
                return 0;
            }
            if (errno == EEXIST) {
                return errno;
            }
        }
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, self.c_str(), dir_, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            return errno;
        }
        if (byDescriptor) {
            linksByDescriptor.store(false, std::memory_order_relaxed);
        }
        return 0;
    }

    int Close() {
        const int result = ::close(fd_) == 0 ? 0 : errno;
        fd_ = -1;
        return result;
    }

    void Discard() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (!name_.empty()) {
            ::unlinkat(dir_, name_.c_str(), 0);
            name_.clear();
        }
    }

    int dir_;
    std::string target_;  // relative to dir_
    std::string prefix_;  // the target's folder relative to dir_: "" or ending in "/"
    std::string name_;    // the temporary name, while there is one
    int fd_ = -1;
    bool byDescriptor_;
};

// Looks at what stands at the target's name and readies the pending file to replace it;
// nothing when it may be replaced, else why not. ENOENT: nothing stands there any more.
std::optional<ConvertResult> ReadyToReplace(const OutputFile& target, int fd) {
    struct stat info {};
    const std::string name = target.Name();
    if (::fstatat(target.Folder(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return Failed(ConvertStatus::OutputNotCreated, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return Failed(ConvertStatus::OutputNotCreated, EISDIR);
    }
    if (target.guard != nullptr && !target.guard->MayReplace({info.st_dev, info.st_ino})) {
        return Failed(ConvertStatus::TargetIsInput, 0);
    }
    if (!S_ISREG(info.st_mode)) {
        return std::nullopt;  // a link or the like is simply replaced
    }
    // Creating over a read-only file fails on the platform this tool came from; the user's
    // own protection of a file is kept here too.
    if (::faccessat(target.Folder(), name.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        return Failed(ConvertStatus::TargetReadOnly, errno);
    }
    const mode_t kept = info.st_mode & 0777;
    if (kept != NewFileMode() && ::fchmod(fd, kept) != 0) {
        return Failed(ConvertStatus::WriteFailed, errno);
    }
    return std::nullopt;
}

ConvertResult Published(int error) {
    if (error == 0) {
        return {};
    }
    return Failed(error == ENOSPC || error == EDQUOT || error == EIO
                      ? ConvertStatus::WriteFailed
                      : ConvertStatus::OutputNotCreated,
                  error);
}

}  // namespace

ConvertResult ReplaceFile(const OutputFile& target, std::span<iovec> pieces) {
    PendingFile file(target, ReplaceStepReached(ReplaceStep::LinkingByDescriptor, target));
    const bool unnamed =
        CanLinkUnnamedFiles() && ReplaceStepReached(ReplaceStep::CreatingUnnamed, target);
    if (const int error = file.Create(unnamed); error != 0) {
        return Failed(ConvertStatus::OutputNotCreated, error);
    }
    if (const int error = WriteStream(file.Descriptor(), pieces); error != 0) {
        return Failed(ConvertStatus::WriteFailed, error);
    }
    ReplaceStepReached(ReplaceStep::Written, target);
    if (!file.Unnamed()) {
        // A named file would replace whatever stands there when renamed: looked at first.
        const std::optional<ConvertResult> refused = ReadyToReplace(target, file.Descriptor());
        if (refused && refused->error != ENOENT) {
            return *refused;
        }
        return Published(file.Replace());
    }
    // Linked first and looked at only when the name is taken: a look-up of a name that
    // does not exist yet waits for the folder's lock, as each link does.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int linked = file.LinkNew();
        ReplaceStepReached(ReplaceStep::LinkAttempted, target);
        if (linked != EEXIST) {
            return Published(linked);
        }
        const std::optional<ConvertResult> refused = ReadyToReplace(target, file.Descriptor());
        if (!refused) {
            return Published(file.Replace());
        }
        if (refused->error != ENOENT) {
            return *refused;
        }
        // The file that stood there went meanwhile: the name is free again.
    }
    return Failed(ConvertStatus::OutputNotCreated, EEXIST);
}
