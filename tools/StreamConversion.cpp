// SPDX-License-Identifier: MIT
#include "StreamConversion.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "convert/MoeFile.h"
#include "convert/PictureFile.h"

namespace {

// Writes every piece to standard output, however the stream splits the writes.
ConvertResult WriteStandardOutput(const OutputFile&, std::span<iovec> pieces) {
    std::size_t first = 0;
    while (first < pieces.size()) {
        const ssize_t wrote =
            ::writev(STDOUT_FILENO, pieces.data() + first,
                     static_cast<int>(std::min<std::size_t>(pieces.size() - first, IOV_MAX)));
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {ConvertStatus::WriteFailed, errno};
        }
        auto left = static_cast<std::size_t>(wrote);
        while (first < pieces.size() && left >= pieces[first].iov_len) {
            left -= pieces[first++].iov_len;
        }
        if (left > 0) {
            pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + left;
            pieces[first].iov_len -= left;
        }
    }
    return {};
}

}  // namespace

ConvertResult ConvertThroughStreams(const std::filesystem::path& source,
                                    const std::filesystem::path& destination,
                                    const std::atomic<bool>* abandon,
                                    PictureWriter write) noexcept {
    try {
        const std::unique_ptr<DecodeCanvas> canvas(new (std::nothrow) DecodeCanvas);
        if (!canvas) {
            return {ConvertStatus::OutOfMemory};
        }
        MoeHeader header;
        const ConvertResult read = source == "-"
                                       ? ReadMoeStream(STDIN_FILENO, *canvas, header, abandon)
                                       : ReadMoeFile(source, *canvas, header, abandon);
        if (!read.Ok()) {
            return read;
        }
        return write(destination, *canvas, header,
                     destination == "-" ? WriteStandardOutput : ReplaceFile);
    } catch (const std::bad_alloc&) {
        return {ConvertStatus::OutOfMemory};
    }
}

ConvertResult ConvertPictureThroughStreams(const std::filesystem::path& source,
                                           const std::filesystem::path& destination,
                                           const std::atomic<bool>* abandon) noexcept {
    try {
        RgbPicture picture;
        const ConvertResult read = source == "-" ? ReadPictureStream(STDIN_FILENO, picture)
                                                 : ReadPictureFile(source, picture);
        if (!read.Ok()) {
            return read;
        }
        return WriteMoe(picture, destination, abandon,
                        destination == "-" ? WriteStandardOutput : ReplaceFile);
    } catch (const std::bad_alloc&) {
        return {ConvertStatus::OutOfMemory};
    }
}
