// SPDX-License-Identifier: MIT
#include "convert/PngEncoder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "support/MoeEncoder.h"

namespace {

// A picture painted into a canvas as the decoder leaves it.
std::unique_ptr<DecodeCanvas> InCanvas(const moetest::Picture& picture) {
    auto canvas = std::make_unique<DecodeCanvas>();
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(canvas->data() + y * kCanvasRowBytes, picture.At(0, y), 3 * picture.width);
    }
    return canvas;
}

// `colours` colours (all bytes in play: they differ in blue, green and red) in stretches of
// random lengths, so the palette's order of first appearance is not the colours' order.
moetest::Picture WithColours(int width, int height, int colours, std::mt19937& random) {
    moetest::Picture picture{width, height, moetest::Bytes(3 * width * height)};
    for (int i = 0; i < width * height; ++i) {
        const unsigned c = i < colours ? static_cast<unsigned>(colours - 1 - i)
                                       : static_cast<unsigned>(random() % colours);
        picture.pixels[3 * i] = static_cast<std::uint8_t>(c * 37);
        picture.pixels[3 * i + 1] = static_cast<std::uint8_t>(c * 11 + (c >> 8));
        picture.pixels[3 * i + 2] = static_cast<std::uint8_t>(255 - c);
    }
    return picture;
}

// The PNG read back by Qt's reader, which shares no code with the encoder, pixel by pixel.
void ExpectSamePixels(const std::vector<std::uint8_t>& png, const moetest::Picture& picture) {
    QImage image;
    ASSERT_TRUE(image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG"));
    ASSERT_EQ(image.width(), picture.width);
    ASSERT_EQ(image.height(), picture.height);
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.At(x, y);
            if (image.pixel(x, y) != qRgb(p[2], p[1], p[0]) && wrong++ == 0) {
                ADD_FAILURE() << "pixel " << x << "," << y << " differs";
            }
        }
    }
}

// Each picture in the form its colours call for, with exactly its pixels.
TEST(EncodePng, ChoosesTheFormByTheColoursAndKeepsThePixels) {
    struct Case {
        int colours;
        int colourType;
        int bitDepth;
    };
    const Case cases[] = {{1, 3, 1},  {2, 3, 1},  {3, 3, 2},   {4, 3, 2},   {5, 3, 4},
                          {16, 3, 4}, {17, 3, 8}, {256, 3, 8}, {257, 2, 8}, {4000, 2, 8}};
    std::mt19937 random(21);
    // Widths that leave part of the last byte of a packed row unused, and a single column;
    // RGB rows of one and two steps of sixteen pixels after the first with one pixel left.
    const std::pair<int, int> sizes[] = {{640, 480}, {13, 7},  {1, 300},
                                         {301, 1},   {18, 15}, {34, 9}};
    for (const Case& test : cases) {
        for (const auto& [width, height] : sizes) {
            if (test.colours > width * height) {
                continue;
            }
            SCOPED_TRACE(std::to_string(test.colours) + " colours, " + std::to_string(width) + "x" +
                         std::to_string(height));
            const moetest::Picture picture = WithColours(width, height, test.colours, random);
            std::vector<std::uint8_t> png;
            ASSERT_TRUE(EncodePng(*InCanvas(picture), width, height, png).Ok());
            ASSERT_GT(png.size(), 26u);
            EXPECT_EQ(png[25], test.colourType);
            EXPECT_EQ(png[24], test.bitDepth);
            ExpectSamePixels(png, picture);
        }
    }
}

// Each kind of picture the compression is chosen by (long runs and an illustration: few long
// matches; specks: many short ones; noise: none), with exactly its pixels.
TEST(EncodePng, KeepsThePixelsWhateverTheCompression) {
    const moetest::Texture textures[] = {moetest::Texture::Runs, moetest::Texture::Mixed,
                                         moetest::Texture::Speckled, moetest::Texture::Noise};
    std::mt19937 random(23);
    for (const moetest::Texture texture : textures) {
        SCOPED_TRACE(static_cast<int>(texture));
        const moetest::Picture picture = moetest::MakePicture(640, 480, texture, random);
        std::vector<std::uint8_t> png;
        ASSERT_TRUE(EncodePng(*InCanvas(picture), 640, 480, png).Ok());
        EXPECT_EQ(png[25], 2);  // RGB
        ExpectSamePixels(png, picture);
    }
}

// Noise does not compress: it is stored, hardly larger than its pixels, and still exact.
TEST(EncodePng, StoresWhatDoesNotCompress) {
    std::mt19937 random(22);
    const moetest::Picture picture =
        moetest::MakePicture(640, 480, moetest::Texture::Noise, random);
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(EncodePng(*InCanvas(picture), 640, 480, png).Ok());
    EXPECT_LT(png.size(), 640u * 480 * 3 * 101 / 100);
    ExpectSamePixels(png, picture);
}

}  // namespace
