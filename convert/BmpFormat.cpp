// SPDX-License-Identifier: MIT
#include "BmpFormat.h"

namespace {

// Where each field stands: the file header, then the info header.
enum Offset : std::size_t {
    kType = 0,           // "BM"
    kFileSize = 2,       // the whole file's size
    kPixelOffset = 10,   // where the rows begin
    kInfoSize = 14,      // the info header's size, 40
    kWidth = 18,         // signed
    kHeight = 22,        // signed; positive: rows stored bottom-up
    kPlanes = 26,        // 1
    kBitsPerPixel = 28,  // 24
    // From 30 on every field is 0 here: no compression, image size 0 (allowed without
    // compression), no resolution, no colour table.
};

constexpr std::uint32_t kInfoHeaderBytes = 40;

void Put16(BmpHeaders& h, std::size_t at, std::uint32_t v) {
    h[at] = static_cast<std::uint8_t>(v);
    h[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(BmpHeaders& h, std::size_t at, std::uint32_t v) {
    Put16(h, at, v);
    Put16(h, at + 2, v >> 16);
}

}  // namespace

BmpHeaders MakeBmpHeaders(std::uint32_t width, std::uint32_t height) {
    BmpHeaders h{};  // every field not set below is 0
    h[kType] = 'B';
    h[kType + 1] = 'M';
    Put32(h, kFileSize, static_cast<std::uint32_t>(kBmpHeaderBytes) + RowBytes(width) * height);
    Put32(h, kPixelOffset, static_cast<std::uint32_t>(kBmpHeaderBytes));
    Put32(h, kInfoSize, kInfoHeaderBytes);
    Put32(h, kWidth, width);
    Put32(h, kHeight, height);
    Put16(h, kPlanes, 1);
    Put16(h, kBitsPerPixel, 24);
    return h;
}
