// SPDX-License-Identifier: MIT
#include "MoeReading.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "convert/ThreadOwned.h"

namespace {

// The reading buffer of this thread, kept from file to file.
std::uint8_t* ThreadPiece() {
    static ThreadOwned<std::array<std::uint8_t, kMoePieceBytes>> owned;
    auto* piece = owned.Get();
    return piece == nullptr ? nullptr : piece->data();
}

constexpr ConvertResult Failed(ConvertStatus status, int error = 0) {
    return {status, error};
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

// Fills `piece` until it holds at least `least` bytes or the data ends; the count read, or
// -1 with errno set.
std::int64_t ReadAtLeast(MoeSource& source, std::uint8_t* piece, std::size_t least) {
    std::size_t got = 0;
    while (got < least) {
        errno = 0;
        const std::int64_t n = source.Read({piece + got, kMoePieceBytes - got});
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(got);
}

}  // namespace

ConvertResult ReadMoe(MoeSource& source, DecodeCanvas& canvas, MoeHeader& header,
                      const MoeReadOptions& options) noexcept {
    std::uint8_t* const piece = ThreadPiece();
    if (piece == nullptr) {
        return Failed(ConvertStatus::OutOfMemory);
    }
    std::int64_t got = ReadAtLeast(source, piece, kMoeHeaderBytes);
    if (got < 0) {
        return Failed(ConvertStatus::SourceUnreadable, errno);
    }
    if (got == 0) {
        return Failed(ConvertStatus::SourceEmpty);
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
    MoeIdleBytes idle(decoder, options.idleBytes);
    bool more = decoder.Feed({piece, static_cast<std::size_t>(got)}) &&
                idle.Fed(static_cast<std::uint64_t>(got));
    while (more) {
        if (options.abandon != nullptr && options.abandon->load(std::memory_order_relaxed)) {
            return Failed(ConvertStatus::Cancelled);
        }
        if (const std::uint64_t zeros = source.PassZeros(); zeros > 0) {
            more = decoder.FeedZeros(zeros) && idle.Fed(zeros);
            continue;
        }
        errno = 0;
        got = source.Read({piece, kMoePieceBytes});
        if (got < 0) {
            return Failed(ConvertStatus::SourceUnreadable, errno);
        }
        if (got == 0) {
            break;
        }
        more = decoder.Feed({piece, static_cast<std::size_t>(got)}) &&
               idle.Fed(static_cast<std::uint64_t>(got));
    }
    decoder.Finish();
    return {};
}
