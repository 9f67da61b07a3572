// SPDX-License-Identifier: MIT
#include "FileAt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

OpenFolder::OpenFolder(int descriptor) : fd_(descriptor) {
    struct stat info {};
    if (::fstat(fd_, &info) == 0) {
        id_ = {info.st_dev, info.st_ino};
    }
}

OpenFolder::~OpenFolder() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string_view FileAt::FileName() const {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
}

int FileAt::Folder() const {
    return folder ? folder->Descriptor() : AT_FDCWD;
}
