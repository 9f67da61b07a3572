#include "BmpFormat.h"

namespace {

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
    h[0] = 'B';
    h[1] = 'M';
    Put32(h, 2, static_cast<std::uint32_t>(kBmpHeaderBytes) + RowBytes(width) * height);
    Put32(h, 10, static_cast<std::uint32_t>(kBmpHeaderBytes));
    Put32(h, 14, 40);
    Put32(h, 18, width);
    Put32(h, 22, height);
    Put16(h, 26, 1);
    Put16(h, 28, 24);
    return h;
}
