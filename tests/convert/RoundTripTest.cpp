// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QImage>
#include <random>

#include "convert/ConvertFile.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;

// Encoded by the tests' encoder, converted, then read back by Qt's BMP reader: every
// pixel must come back, whatever the width does to the row fill.
TEST(RoundTrip, EveryPixelSurvivesAnIndependentReader) {
    // The fixed seed repeats the same sizes and pixels on each run, so a failure can be
    // reproduced.
    std::mt19937 random(20261220);
    // BMP rows are filled to a multiple of four bytes: at three bytes a pixel, widths 1, 2, 3 and
    // 4 need 1, 2, 3 and 0 bytes of fill.
    std::vector<std::pair<int, int>> sizes = {{1, 1},     {2, 1},     {3, 3},   {4, 2},   {7, 5},
                                              {13, 17},   {127, 3},   {128, 2}, {251, 2}, {509, 7},
                                              {639, 479}, {640, 480}, {640, 1}, {1, 480}};
    std::uniform_int_distribution<int> width(1, 640), height(1, 480);
    for (int i = 0; i < 24; ++i)
        sizes.emplace_back(width(random), height(random));

    TempDir dir;
    int n = 0;
    for (const auto& [w, h] : sizes) {
        // The textures take turns by position in the list: 13x17, at index 5, gets texture 5 % 3 =
        // 2.
        const auto texture = static_cast<Texture>(n++ % 3);
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " texture " +
                     std::to_string(static_cast<int>(texture)));
        const Picture picture = MakePicture(w, h, texture, random);
        WriteBytes(dir / "p.moe", EncodeMoe(picture));
        // Both names are reused for each size, so from the second pass on the conversion must
        // replace an existing BMP.
        ASSERT_EQ(ConvertFile(dir / "p.moe", dir / "p.bmp").status, ConvertStatus::Ok);

        QImage image;
        ASSERT_TRUE(image.load(QString::fromStdString((dir / "p.bmp").string()), "BMP"));
        ASSERT_EQ(image.width(), w);
        ASSERT_EQ(image.height(), h);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = picture.At(x, y);
                // The picture holds blue, green, red, while qRgb takes red first.
                const QRgb expected = qRgb(p[2], p[1], p[0]);
                // The count rises only for a differing pixel, and only the first is reported,
                // which keeps a badly broken picture from flooding the log.
                if (image.pixel(x, y) != expected && wrong++ == 0) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " differs";
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
