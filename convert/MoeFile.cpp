// SPDX-License-Identifier: MIT
#include "MoeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The size of the pieces a file is read in: large enough that reading costs no more than
// with the whole file at once, small enough to be nothing beside the canvas.
constexpr std::size_t kPieceBytes = 64 * 1024;

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const { return fd_; }

  private:
    int fd_;
};

// Fills `piece` with up to `wanted` bytes as far as the file goes; the count read, or -1
// with errno set.
ssize_t ReadPiece(int fd, std::uint8_t* piece, std::size_t wanted) {
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t n = ::read(fd, piece + got, wanted - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// The reading buffer of this thread, kept from file to file.
std::uint8_t* ThreadPiece() {
    thread_local std::unique_ptr<std::uint8_t[]> piece(new (std::nothrow)
                                                           std::uint8_t[kPieceBytes]);
    return piece.get();
}

constexpr ConvertResult Failed(ConvertStatus status, int error = 0) {
    return {status, error};
}

// Opens `source` for reading if it is a regular file that is not empty, and tells its size.
ConvertResult OpenSource(const std::filesystem::path& source, int& fd, std::uint64_t& size) {
    // O_NONBLOCK keeps a FIFO of that name from stalling the open; it is refused below.
    fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return Failed(ConvertStatus::SourceNotOpened, errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return Failed(ConvertStatus::SourceUnreadable, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return Failed(ConvertStatus::SourceIsFolder);
    }
    if (!S_ISREG(info.st_mode)) {
        return Failed(ConvertStatus::SourceNotRegular);
    }
    if (info.st_size == 0) {
        return Failed(ConvertStatus::SourceEmpty);
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return {};
}

// Clears what the picture's rows are read from: each row's pixels and the few bytes a
// row padded to a multiple of 4 takes after them. Rows below the picture are never read.
void ClearPictureRows(DecodeCanvas& canvas, MoeHeader header) {
    const std::size_t bytes = std::min(kCanvasRowBytes, header.width * kPixelBytes + 3);
    if (bytes == kCanvasRowBytes) {
        std::memset(canvas.data(), 0, header.height * kCanvasRowBytes);
        return;
    }
    for (std::size_t row = 0; row < header.height; ++row) {
        std::memset(canvas.data() + row * kCanvasRowBytes, 0, bytes);
    }
}

}  // namespace

namespace {

// Decodes what `fd` holds, as far as `left` bytes; the reading part of ReadMoeFile.
ConvertResult ReadOpen(int fd, std::uint64_t left, bool sized, DecodeCanvas& canvas,
                       MoeHeader& header, const std::atomic<bool>* abandon) {
    std::uint8_t* const piece = ThreadPiece();
    if (piece == nullptr) {
        return Failed(ConvertStatus::OutOfMemory);
    }
    const auto next = [&] {
        const ssize_t got = ReadPiece(fd, piece, std::min<std::uint64_t>(left, kPieceBytes));
        if (got > 0) {
            left -= static_cast<std::uint64_t>(got);
        }
        return got;
    };
    ssize_t got = next();
    if (got < 0) {
        return Failed(ConvertStatus::SourceUnreadable, errno);
    }
    if (got == 0 && !sized) {
        return Failed(ConvertStatus::SourceEmpty);  // a sized file was found empty earlier
    }
    if (static_cast<std::size_t>(got) < kMoeHeaderBytes) {
        return Failed(ConvertStatus::SourceTooShort);
    }
    header = MoeHeader::Read(piece);
    if (!header.FitsCanvas()) {
        return Failed(ConvertStatus::NotAPicture);
    }
    ClearPictureRows(canvas, header);

    MoeDecoder decoder(canvas);
    while (decoder.Feed({piece, static_cast<std::size_t>(got)})) {
        if (abandon != nullptr && abandon->load(std::memory_order_relaxed)) {
            return Failed(ConvertStatus::Cancelled);
        }
        got = next();
        if (got < 0) {
            return Failed(ConvertStatus::SourceUnreadable, errno);
        }
        if (got == 0) {
            decoder.Finish();
            break;
        }
    }
    return {};
}

}  // namespace

ConvertResult ReadMoeFile(const std::filesystem::path& source, DecodeCanvas& canvas,
                          MoeHeader& header, const std::atomic<bool>* abandon) noexcept {
    int fd = -1;
    std::uint64_t size = 0;  // the file is read as far as its size when it was opened
    const ConvertResult opened = OpenSource(source, fd, size);
    const Descriptor input(fd);
    if (!opened.Written()) {
        return opened;
    }
    return ReadOpen(input.Get(), size, true, canvas, header, abandon);
}

ConvertResult ReadMoeStream(int fd, DecodeCanvas& canvas, MoeHeader& header,
                            const std::atomic<bool>* abandon) noexcept {
    return ReadOpen(fd, UINT64_MAX, false, canvas, header, abandon);
}

ConvertResult ReadMoeFileForThread(const std::filesystem::path& source, DecodeCanvas*& canvas,
                                   MoeHeader& header, const std::atomic<bool>* abandon) noexcept {
    thread_local std::unique_ptr<DecodeCanvas> own(new (std::nothrow) DecodeCanvas);
    canvas = own.get();
    if (canvas == nullptr) {
        return Failed(ConvertStatus::OutOfMemory);
    }
    return ReadMoeFile(source, *canvas, header, abandon);
}
