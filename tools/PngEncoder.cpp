// SPDX-License-Identifier: MIT
#include "PngEncoder.h"

#include <spng.h>

#include <cstdlib>

PngBytes EncodePng(const DecodeCanvas& canvas, std::uint32_t width, std::uint32_t height) {
    PngBytes png;
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(SPNG_CTX_ENCODER),
                                                                 spng_ctx_free);
    if (!context) {
        return png;
    }
    spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
    // MOE pictures are run-length art: on them rows without a filter at zlib level 3
    // come out smaller than the library's adaptive filters, in a sixth of the time
    // (format_bench).
    spng_set_option(context.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
    spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, 3);
    spng_ihdr header{};
    header.width = width;
    header.height = height;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    if (spng_set_ihdr(context.get(), &header) != 0 ||
        spng_encode_image(context.get(), nullptr, 0, SPNG_FMT_PNG,
                          SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) != 0) {
        return png;
    }
    // The canvas holds blue, green, red; PNG wants red, green, blue.
    std::uint8_t row[kCanvasRowBytes];
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* from = canvas.data() + y * kCanvasRowBytes;
        for (std::uint32_t x = 0; x < width; ++x) {
            row[3 * x] = from[3 * x + 2];
            row[3 * x + 1] = from[3 * x + 1];
            row[3 * x + 2] = from[3 * x];
        }
        const int result = spng_encode_row(context.get(), row, 3 * width);
        if (result != 0 && result != SPNG_EOI) {
            return png;
        }
    }
    int error = 0;
    std::size_t size = 0;
    void* bytes = spng_get_png_buffer(context.get(), &size, &error);
    if (bytes == nullptr || error != 0) {
        std::free(bytes);
        return png;
    }
    png.data = {static_cast<std::uint8_t*>(bytes), std::free};
    png.size = size;
    return png;
}
