// SPDX-License-Identifier: MIT
#include "BmpReference.h"

namespace moetest {

namespace {

// Builds an uncompressed 24-bit BMP in memory, appending header fields low byte first through two
// small helpers, then the pixel rows. A positive height in the header means the bottom row is
// stored first, so the top-down picture is walked backwards.
void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v);
    Put16(b, v >> 16);
}

}  // namespace

Bytes ExpectedBmp(const Picture& picture) {
    const auto w = static_cast<std::uint32_t>(picture.width);
    const auto h = static_cast<std::uint32_t>(picture.height);
    // Makes 3 * w + fill a multiple of 4, as BMP rows must be: w = 5 gives 15 + 1 = 16.
    const std::uint32_t fill = w % 4;
    const std::uint32_t row = 3 * w + fill;
    Bytes b = {'B', 'M'};
    Put32(b, 54 + row * h);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, w);
    Put32(b, h);
    Put16(b, 1);
    Put16(b, 24);
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    for (int y = picture.height - 1; y >= 0; --y) {
        b.insert(b.end(), picture.At(0, y), picture.At(0, y) + 3 * w);
        b.insert(b.end(), fill, 0);
    }
    return b;
}

}  // namespace moetest
