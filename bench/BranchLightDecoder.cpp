// SPDX-License-Identifier: MIT
#include "BranchLightDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

// `pixels` copies of `pixel` at `to`: whole 24-byte periods of the pattern while they end
// before `limit` (bytes past the run that later pixels overwrite), else pixel by pixel.
void Fill(std::uint8_t* to, const std::uint8_t* pixel, std::size_t pixels,
          const std::uint8_t* limit) {
    std::uint8_t* const end = to + 3 * pixels;
    if (end + 24 <= limit) {
        std::uint8_t pattern[24];
        std::memcpy(pattern, pixel, 3);
        std::memcpy(pattern + 3, pattern, 3);
        std::memcpy(pattern + 6, pattern, 6);
        std::memcpy(pattern + 12, pattern, 12);
        for (; to < end; to += 24) {
            std::memcpy(to, pattern, 24);
        }
        return;
    }
    for (; to < end; to += 3) {
        std::memcpy(to, pixel, 3);
    }
}

}  // namespace

void BranchLightDecode(std::span<const std::uint8_t> file, DecodeCanvas& canvas) {
    const MoeHeader header = MoeHeader::Read(file.data());
    // Rows as wide as the canvas are one another's continuation: one span for all of them.
    const bool whole = header.width == kCanvasWidth;
    const std::size_t span =
        whole ? header.height * kCanvasRowBytes : kPixelBytes * std::size_t{header.width};
    std::uint8_t* row = canvas.data();
    std::uint8_t* const last = canvas.data() + (header.height - 1) * kCanvasRowBytes;
    std::size_t x = 0;  // bytes of the span done
    const std::uint8_t* p = file.data() + kMoeHeaderBytes;
    const std::uint8_t* const end = file.data() + file.size();
    while (p < end) {
        const unsigned control = *p;
        const bool copy = control > 0x80;
        const std::size_t count = copy ? control - 0x80 : control;
        const std::uint8_t* pixels = p + 1;
        p += copy ? 1 + kPixelBytes * count : 1 + kPixelBytes;
        for (std::size_t left = kPixelBytes * count; left > 0;) {
            const std::size_t take = std::min(left, span - x);
            if (copy) {
                std::memcpy(row + x, pixels, take);
                pixels += take;
            } else {
                Fill(row + x, pixels, take / kPixelBytes, row + span);
            }
            left -= take;
            x += take;
            if (x == span) {
                if (whole || row == last) {
                    return;
                }
                row += kCanvasRowBytes;
                x = 0;
            }
        }
    }
}
