// SPDX-License-Identifier: MIT
// Any picture through the encoder and back through the decoder: the canvas must hold
// exactly the picture, nothing outside it. The first four bytes choose the width (1..640)
// and the height (1..480, as far as the rest of the input has pixels for whole rows); the
// rest are the pixels.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "convert/MoeDecoder.h"
#include "convert/MoeEncoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kMoeHeaderBytes + kPixelBytes) {
        return 0;
    }
    const std::size_t pixels = (size - kMoeHeaderBytes) / kPixelBytes;
    std::uint32_t width = 1 + (data[0] | (data[1] << 8)) % kCanvasWidth;
    std::uint32_t height = 1 + (data[2] | (data[3] << 8)) % kCanvasHeight;
    width = static_cast<std::uint32_t>(std::min<std::size_t>(width, pixels));
    height = static_cast<std::uint32_t>(std::min<std::size_t>(height, pixels / width));
    const PictureRows picture{width, height, data + kMoeHeaderBytes, kPixelBytes * width};

    static std::vector<std::uint8_t> file;
    if (!EncodeMoe(picture, file).Ok()) {
        std::abort();
    }
    static const auto canvas = std::make_unique<DecodeCanvas>();
    DecodeMoe(file, *canvas);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = canvas->data() + y * kCanvasRowBytes;
        if (std::memcmp(row, picture.pixels + y * picture.stride, kPixelBytes * width) != 0) {
            std::abort();
        }
        std::memset(row, 0, kPixelBytes * width);
    }
    // What is left must be the zeros it started as.
    static const auto zeros = std::make_unique<DecodeCanvas>();
    if (std::memcmp(canvas->data(), zeros->data(), kCanvasBytes) != 0) {
        std::abort();
    }
    return 0;
}
