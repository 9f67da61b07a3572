// SPDX-License-Identifier: MIT
#include "SourceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

ConvertResult OpenSource(const FileAt& source, int& fd, std::uint64_t& size) {
    // O_NONBLOCK keeps a FIFO of that name from stalling the open; it is refused below.
    fd = ::openat(source.Folder(), source.Name().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return {ConvertStatus::SourceNotOpened, errno};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return {ConvertStatus::SourceUnreadable, errno};
    }
    if (S_ISDIR(info.st_mode)) {
        return {ConvertStatus::SourceIsFolder};
    }
    if (!S_ISREG(info.st_mode)) {
        return {ConvertStatus::SourceNotRegular};
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return {};
}
