// SPDX-License-Identifier: MIT
#include "convert/platform/SourceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

// Opens a regular file for reading, reads it at given offsets and finds its data and holes. Open
// must succeed first, as it sets the handle and the size that the other methods use. The
// destructor closes the descriptor.
SourceFile::~SourceFile() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));
    }
}

ConvertResult SourceFile::Open(const FileAt& source) {
    // O_NONBLOCK keeps a FIFO of that name from stalling the open; it is refused below.
    const int fd =
        ::openat(source.Folder(), source.Name().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return {ConvertStatus::SourceNotOpened, errno};
    }
    // Stored before the checks below, so the destructor closes the descriptor even when the file
    // is refused.
    handle_ = fd;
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
    size_ = static_cast<std::uint64_t>(info.st_size);
    return {};
}

// Fills `into` unless the file ends first, so a short count means end of file. pread takes its own
// offset, so the seeks in DataFrom and HoleFrom do not disturb it.
std::int64_t SourceFile::ReadAt(std::span<std::uint8_t> into, std::uint64_t offset,
                                int& error) const {
    std::size_t got = 0;
    while (got < into.size()) {
        const ssize_t n = ::pread(static_cast<int>(handle_), into.data() + got, into.size() - got,
                                  static_cast<off_t>(offset + got));
        // A signal came before any byte was read: the same range is asked for again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = errno;
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(got);
}

std::optional<std::uint64_t> SourceFile::DataFrom(std::uint64_t from) const {
    const off_t found = ::lseek(static_cast<int>(handle_), static_cast<off_t>(from), SEEK_DATA);
    // The file may have grown since Open, so the result is held to the size noted then.
    if (found >= 0) {
        return std::min(static_cast<std::uint64_t>(found), size_);
    }
    if (errno == ENXIO) {
        return size_;  // no data after `from`: a hole to the end
    }
    // Any other error means the layout is not known, which differs from having no data left.
    return std::nullopt;
}

// The end of a file counts as a hole, so a file without holes gives its size; so does a failed
// seek, which makes the rest count as data.
std::uint64_t SourceFile::HoleFrom(std::uint64_t from) const {
    const off_t hole = ::lseek(static_cast<int>(handle_), static_cast<off_t>(from), SEEK_HOLE);
    return hole < 0 ? size_ : std::min(static_cast<std::uint64_t>(hole), size_);
}
