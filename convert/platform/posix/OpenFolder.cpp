// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "convert/FileAt.h"

// Takes over an open folder descriptor: the constructor records device and inode as the folder's
// identity, and the destructor closes it.
OpenFolder::OpenFolder(std::intptr_t handle) : handle_(handle) {
    struct stat info {};
    if (::fstat(Descriptor(), &info) == 0) {
        id_ = {info.st_dev, info.st_ino};
    }
}

OpenFolder::~OpenFolder() {
    if (handle_ >= 0) {
        ::close(Descriptor());
    }
}

// Without a folder, AT_FDCWD makes a relative name start from the working directory.
int FileAt::Folder() const {
    return folder ? folder->Descriptor() : AT_FDCWD;
}
