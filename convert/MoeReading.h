// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <span>

#include "ConvertResult.h"
#include "MoeDecoder.h"

// Where the bytes of a MOE file come from while it is read piece by piece: a file, or a
// toolkit's device in the image plugins.
class MoeSource {
  public:
    // Reads the next bytes into `into`: how many (fewer than asked only where the source has
    // no more just now), 0 at the end of the data, -1 on failure with errno set where the
    // system gave a reason, else 0.
    virtual std::int64_t Read(std::span<std::uint8_t> into) = 0;
    // How many of the next bytes are known to be zeros without reading them (a hole of a
    // sparse file); the source moves past them. 0 when none are or the source cannot tell.
    virtual std::uint64_t PassZeros() { return 0; }

  protected:
    ~MoeSource() = default;
};

// How a reading goes besides decoding the data until the picture is complete.
struct MoeReadOptions {
    // Set: reading stops between pieces (Cancelled).
    const std::atomic<bool>* abandon = nullptr;
    // Reading ends, as if the data ended there, once this many bytes in a row (give or take
    // one piece) have added no pixel: zero-length runs, which only pad.
    std::uint64_t idleBytes = std::numeric_limits<std::uint64_t>::max();
};

// The viewers' bound on bytes that add no pixel (thumbnailer, preview, image plugins): a
// picture's codes take at most 924,019 bytes, so a stretch of 1 MiB of padding in a row is
// no picture any more, and a viewer shows what came before instead of reading on through
// gigabytes of it.
inline constexpr std::uint64_t kViewerIdleBytes = std::uint64_t{1} << 20;

// Tells when a reading has gone on through `limit` bytes in a row (give or take one piece)
// that added no pixel, by the decoder's position after each piece: for readings fed by
// their callers (the gdk-pixbuf loader) as for ReadMoe.
class MoeIdleBytes {
  public:
    MoeIdleBytes(const MoeDecoder& decoder, std::uint64_t limit)
        : decoder_(decoder), limit_(limit), reached_(decoder.Position()) {}

    // The decoder has just been fed `bytes` more; false once the limit is reached.
    bool Fed(std::uint64_t bytes) {
        if (decoder_.Position() != reached_) {
            reached_ = decoder_.Position();
            idle_ = 0;
        } else {
            idle_ += bytes;
        }
        return idle_ < limit_;
    }

  private:
    const MoeDecoder& decoder_;
    std::uint64_t limit_;
    std::int64_t reached_;
    std::uint64_t idle_ = 0;  // bytes since the last piece that put out a pixel
};

// How the viewers read: stopped after kViewerIdleBytes of padding. A conversion decodes up
// to the picture's end however much padding comes first (the defaults): the window's run and
// moe2bmp give exactly the file's picture the way the file reads, and a file that takes long
// is given up or interrupted by their own rules.
inline constexpr MoeReadOptions ViewerReading(const std::atomic<bool>* abandon = nullptr) {
    return {abandon, kViewerIdleBytes};
}

// The size of the pieces a source is read in: large enough that reading costs no more than
// with the whole file at once, small enough to be nothing beside the canvas.
inline constexpr std::size_t kMoePieceBytes = 64 * 1024;

// Reads a MOE file from `source` into `canvas`: checks its header (a picture of 1 × 1 to
// 640 × 480 in `header`), decodes the data in pieces of kMoePieceBytes (stepping over the
// zeros the source can pass unread as the zero runs they decode as), so memory stays the same
// whatever the data's size, and clears what of the picture's rows decoding left; reading stops
// as soon as the picture is complete. Canvas rows 0 .. height - 1 then hold the picture (zeros
// where the data ended first), each followed by at least 3 zero bytes where it is narrower than
// the canvas; rows below are not read.
// Returns Ok when the picture is in the canvas, else why not. Never throws.
ConvertResult ReadMoe(MoeSource& source, DecodeCanvas& canvas, MoeHeader& header,
                      const MoeReadOptions& options = {}) noexcept;
