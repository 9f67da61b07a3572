// SPDX-License-Identifier: MIT
#include "convert/platform/Folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

const bool kLooksUpInHeldFolders = true;

int OpenFolderAt(const FileAt& folder, FolderUse use, std::shared_ptr<const OpenFolder>& opened) {
    const bool hold = use == FolderUse::Hold || use == FolderUse::HoldNoLink;
    const bool noLink = use == FolderUse::ListNoLink || use == FolderUse::HoldNoLink;
    const int flags =
        (hold ? O_PATH : O_RDONLY) | O_DIRECTORY | (noLink ? O_NOFOLLOW : 0) | O_CLOEXEC;
    const int fd = ::openat(folder.Folder(), folder.Name().c_str(), flags);
    if (fd < 0) {
        return use == FolderUse::ListNoLink && (errno == ELOOP || errno == ENOTDIR) ? kNotAFolder
                                                                                    : errno;
    }
    opened = std::make_shared<const OpenFolder>(fd);
    return 0;
}

int ListFolder(const OpenFolder& folder, const std::string&,
               const std::function<bool(const FolderEntry&)>& each) {
    const int fd = folder.Descriptor();
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);  // the listing's own, closed with it
    DIR* stream = copy < 0 ? nullptr : ::fdopendir(copy);
    if (stream == nullptr) {
        const int error = errno;
        if (copy >= 0) {
            ::close(copy);
        }
        return error;
    }
    FolderEntry entry;
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* read = ::readdir(stream);
        if (read == nullptr) {
            error = errno;
            break;
        }
        entry.name = read->d_name;
        if (entry.name == "." || entry.name == "..") {
            continue;
        }
        // readdir's type, or asked for where it has none.
        struct stat info {};
        unsigned char type = read->d_type;
        if (type == DT_UNKNOWN && ::fstatat(fd, read->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
        }
        entry.kind = type == DT_DIR   ? FileKind::Folder
                     : type == DT_LNK ? FileKind::Link
                     : type == DT_REG ? FileKind::Regular
                                      : FileKind::Other;
        if (!each(entry)) {
            break;
        }
    }
    ::closedir(stream);
    return error;
}

int MakeFolder(const FileAt& folder) {
    return ::mkdirat(folder.Folder(), folder.Name().c_str(), 0777) == 0 ? 0 : errno;
}

bool IsAlreadyThere(int error) {
    return error == EEXIST;
}

int FolderProblem(const FileAt& folder) {
    struct stat info {};
    if (::fstatat(folder.Folder(), folder.Name().c_str(), &info, 0) != 0) {
        return errno;
    }
    if (!S_ISDIR(info.st_mode)) {
        return ENOTDIR;
    }
    if (::faccessat(folder.Folder(), folder.Name().c_str(), W_OK | X_OK, 0) != 0) {
        return errno;
    }
    return 0;
}

void RaiseOpenFileLimit() {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
}
