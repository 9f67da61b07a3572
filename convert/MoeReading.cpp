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

// Clears what the picture's rows are read from and decoding did not write: the pixels from
// `decoded` (the decoder's position) on, and the few bytes a row padded to a multiple of 4
// takes after its pixels. Cleared after decoding rather than before, so that a picture
// decoded whole costs no pass over its rows; the canvas holds the last picture until then.
// Rows below the picture are never read.
void ClearUndecoded(DecodeCanvas& canvas, MoeHeader header, std::int64_t decoded) {
    const std::size_t pixels = header.width * kPixelBytes;
    const std::size_t padding = std::min(kCanvasRowBytes, pixels + 3) - pixels;  // 3 or 0
    const auto reached = static_cast<std::size_t>(
        std::clamp<std::int64_t>(decoded, 0, std::int64_t{header.height} * kCanvasRowBytes));
    const std::size_t wholeRows = reached / kCanvasRowBytes;
    std::uint8_t* row = canvas.data();
    if (padding != 0) {
        for (std::size_t i = 0; i < wholeRows; ++i, row += kCanvasRowBytes) {
            std::memset(row + pixels, 0, 3);
        }
    } else {
        row += wholeRows * kCanvasRowBytes;
    }
    for (std::size_t i = wholeRows; i < header.height; ++i, row += kCanvasRowBytes) {
        const std::size_t from = i == wholeRows ? std::min(reached % kCanvasRowBytes, pixels) : 0;
        std::memset(row + from, 0, pixels + padding - from);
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

// Feeds `decoder` the `got` bytes already in `piece`, then the rest of `source` piece by
// piece until the picture is complete or the data ends.
ConvertResult Decode(MoeSource& source, std::uint8_t* piece, std::size_t got, MoeDecoder& decoder,
                     const MoeReadOptions& options) {
    MoeIdleBytes idle(decoder, options.idleBytes);
    bool more = decoder.Feed({piece, got}) && idle.Fed(got);
    while (more) {
        if (options.abandon != nullptr && options.abandon->load(std::memory_order_relaxed)) {
            return Failed(ConvertStatus::Cancelled);
        }
        if (const std::uint64_t zeros = source.PassZeros(); zeros > 0) {
            more = decoder.FeedZeros(zeros) && idle.Fed(zeros);
            continue;
        }
        errno = 0;
        const std::int64_t n = source.Read({piece, kMoePieceBytes});
        if (n < 0) {
            return Failed(ConvertStatus::SourceUnreadable, errno);
        }
        if (n == 0) {
            break;
        }
        more = decoder.Feed({piece, static_cast<std::size_t>(n)}) &&
               idle.Fed(static_cast<std::uint64_t>(n));
    }
    decoder.Finish();
    return {};
}

}  // namespace

ConvertResult ReadMoe(MoeSource& source, DecodeCanvas& canvas, MoeHeader& header,
                      const MoeReadOptions& options) noexcept {
    std::uint8_t* const piece = ThreadPiece();
    if (piece == nullptr) {
        return Failed(ConvertStatus::OutOfMemory);
    }
    const std::int64_t got = ReadAtLeast(source, piece, kMoeHeaderBytes);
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
    MoeDecoder decoder(canvas);
    const ConvertResult decoded =
        Decode(source, piece, static_cast<std::size_t>(got), decoder, options);
    ClearUndecoded(canvas, header, decoder.Position());
    return decoded;
}
