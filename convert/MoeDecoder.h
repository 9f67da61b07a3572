// SPDX-License-Identifier: MIT
#pragma once

// MOE pictures.
//
//   offset 0  u16 LE  width    a picture that fits the canvas has 1..640
//   offset 2  u16 LE  height   and 1..480
//   offset 4  codes, back to back, no end marker, not aligned to rows:
//     0x00        run of 0:     3 pixel bytes follow, unused; puts out nothing
//     0x01..0x80  run of n:     n = byte; 1 pixel (B G R) follows, put out n times
//     0x81..0xFF  copy of n:    n = byte - 0x80; n pixels follow, put out in order
//
// Pixels fill the picture top row first, left to right, into a fixed canvas of 640 × 480.
// The decoder keeps the format's exact row rules, odd headers included: width and height
// are read as signed 16-bit numbers, a row ends when a 16-bit column counter (read as
// signed) equals width - 1, and the position then moves by 3 × (640 - width) bytes.
// Decoding ends after the code that reaches height × 1,920 bytes, or at once at the
// canvas end; bytes after that code are never read. A file that ends early leaves the
// rest of the canvas as it was: the whole pixels of a cut copy are put out, a cut pixel
// or a run without its whole pixel puts out nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t kCanvasWidth = 640;
inline constexpr std::size_t kCanvasHeight = 480;
inline constexpr std::size_t kPixelBytes = 3;
inline constexpr std::size_t kCanvasRowBytes = kCanvasWidth * kPixelBytes;
inline constexpr std::size_t kCanvasBytes = kCanvasRowBytes * kCanvasHeight;

// The fixed field a picture is painted into: 480 rows of 640 pixels, top row first.
using DecodeCanvas = std::array<std::uint8_t, kCanvasBytes>;

inline constexpr std::size_t kMoeHeaderBytes = 4;

// The header's two fields, read once here for every user.
struct MoeHeader {
    std::uint16_t width = 0;
    std::uint16_t height = 0;

    static MoeHeader Read(const std::uint8_t* bytes) {
        return {static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)),
                static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8))};
    }
    // The decoder's readings.
    int SignedWidth() const { return static_cast<std::int16_t>(width); }
    int SignedHeight() const { return static_cast<std::int16_t>(height); }
    // A picture that a BMP can be made of: 1 × 1 to 640 × 480.
    bool FitsCanvas() const {
        return width >= 1 && width <= kCanvasWidth && height >= 1 && height <= kCanvasHeight;
    }
};

namespace moe_detail {

// Where a decoder stands between two pieces of a file.
struct Cursor {
    std::uint8_t* canvas = nullptr;
    bool ended = false;
    std::int64_t end = 0;       // height × 1,920: decoding ends once the position reaches it
    std::int64_t position = 0;  // of the next pixel in the canvas
    std::int64_t rowEnd = 0;    // where the current row ends
    std::int64_t rowStep = 0;   // the move at a row's end: 3 × (640 - width)
    std::int64_t rowSpan = 0;   // the bytes of a row's pixels; 0 where a row end moves nothing
    // Below this position a short code may store a whole block past its own pixels: the
    // block stays inside the current row, which the following pixels overwrite. 0 where
    // rows can overlap earlier ones (widths above 640).
    std::int64_t blockLimit = 0;
    std::int64_t dirtyEnd = 0;  // end of the last such block
};

}  // namespace moe_detail

// Decodes a MOE file fed in pieces of any size, keeping only its small state between
// them, so a file is never held whole. Pixels are written from the canvas start up to
// Position() (and zeros past it where a block went ahead), nothing outside the canvas, and
// nothing is read outside the pieces: what the caller reads besides the pixels must be
// zero-filled, before decoding or after it.
class MoeDecoder {
  public:
    explicit MoeDecoder(DecodeCanvas& canvas) { cursor_.canvas = canvas.data(); }

    // The next bytes of the file. Returns false once decoding has ended: the rest of the
    // file is not needed.
    bool Feed(std::span<const std::uint8_t> piece);
    // The next `count` bytes of the file are zeros, passed over without being read (a hole
    // of a sparse file). Decodes exactly as Feed would: the zeros complete the code or
    // header under way, and from a code boundary every 4 of them are a run of 0, which puts
    // out nothing. Returns false once decoding has ended.
    bool FeedZeros(std::uint64_t count);
    // The file has ended; puts out what a code cut by the end still yields.
    void Finish();
    // Where the next pixel goes; it grows with every pixel put out (for pictures that fit
    // the canvas), so a caller can tell bytes that added nothing.
    std::int64_t Position() const { return cursor_.position; }

  private:
    // The longest code: a copy of 127 pixels.
    static constexpr std::size_t kMaxCodeBytes = 1 + 127 * kPixelBytes;

    moe_detail::Cursor cursor_;
    bool started_ = false;
    std::size_t pending_ = 0;  // bytes of a code cut by the end of a piece
    std::array<std::uint8_t, kMaxCodeBytes> code_{};
};

// Paints the whole MOE file `file` (header included) into `canvas`, which the caller has
// zero-filled.
void DecodeMoe(std::span<const std::uint8_t> file, DecodeCanvas& canvas);
