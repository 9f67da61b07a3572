// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <spng.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "support/MoeEncoder.h"
#include "tools/PngEncoder.h"

namespace {

// The PNG pixels as libspng reads them back, red, green, blue, top row first.
std::vector<std::uint8_t> ReadPng(const PngBytes& png) {
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(0), spng_ctx_free);
    std::size_t size = 0;
    // The buffer must be set before the size is asked for, as the size comes from the PNG header.
    // Every failure gives an empty vector, which the caller's size check turns into a test
    // failure.
    if (!context || spng_set_png_buffer(context.get(), png.data.get(), png.size) != 0 ||
        spng_decoded_image_size(context.get(), SPNG_FMT_RGB8, &size) != 0) {
        return {};
    }
    std::vector<std::uint8_t> pixels(size);
    if (spng_decode_image(context.get(), pixels.data(), size, SPNG_FMT_RGB8, 0) != 0) {
        return {};
    }
    return pixels;
}

// zlib and libspng built for Windows encode what the canvas holds, whatever the texture
// and the width's remainder, up to the largest picture.
TEST(EncodePng, ReadsBackAsTheCanvasPixels) {
    // One generator with a fixed seed serves all cases in turn: runs repeat exactly, but a case
    // added or moved can change the pictures after it.
    std::mt19937 random(23);
    const struct {
        int width, height;
        moetest::Texture texture;
    } cases[] = {{1, 1, moetest::Texture::Runs},
                 {3, 7, moetest::Texture::Noise},
                 {639, 5, moetest::Texture::Speckled},
                 {640, 480, moetest::Texture::Mixed}};
    for (const auto& c : cases) {
        const moetest::Picture picture = moetest::MakePicture(c.width, c.height, c.texture, random);
        // On the heap, because the largest picture alone has 640 * 480 * 3 = 921,600 bytes of
        // pixels.
        auto canvas = std::make_unique<DecodeCanvas>();
        DecodeMoe(moetest::EncodeMoe(picture), *canvas);
        const PngBytes png = EncodePng(*canvas, c.width, c.height);
        ASSERT_TRUE(png.data) << c.width << "x" << c.height;
        const std::vector<std::uint8_t> pixels = ReadPng(png);
        // Ends the test on a wrong size, so the indexing below stays in range.
        ASSERT_EQ(pixels.size(), 3u * c.width * c.height) << c.width << "x" << c.height;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const std::uint8_t* bgr = picture.At(x, y);
                // Rows follow each other without padding: at width 3, the pixel at x 2, y 1 starts
                // at byte 3 * (1 * 3 + 2) = 15.
                const std::uint8_t* rgb = &pixels[3 * (y * c.width + x)];
                // The picture holds blue first and the PNG red first, so the expected bytes are
                // taken in reverse.
                ASSERT_EQ((std::array{rgb[0], rgb[1], rgb[2]}),
                          (std::array{bgr[2], bgr[1], bgr[0]}))
                    << c.width << "x" << c.height << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
