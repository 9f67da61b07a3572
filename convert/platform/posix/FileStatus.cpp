// SPDX-License-Identifier: MIT
#include "convert/platform/FileStatus.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

int LookAt(const FileAt& file, bool followLinks, FileStatus& status) {
    struct stat info {};
    if (::fstatat(file.Folder(), file.Name().c_str(), &info,
                  followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    status.id = {info.st_dev, info.st_ino};
    status.links = info.st_nlink;
    status.kind = S_ISREG(info.st_mode)   ? FileKind::Regular
                  : S_ISDIR(info.st_mode) ? FileKind::Folder
                  : S_ISLNK(info.st_mode) ? FileKind::Link
                                          : FileKind::Other;
    return 0;
}

bool IsMissing(int error) {
    return error == ENOENT;
}
