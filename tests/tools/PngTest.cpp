// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QImage>
#include <random>

#include "RunMoe2Bmp.h"
#include "support/Cat.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
namespace fs = std::filesystem;

// Read back by Qt's PNG and BMP readers, which share no code with the converter: the PNG
// file holds exactly the BMP file's pixels, without alpha.
TEST(PngTest, EveryPixelMatchesTheBmpFileInAnIndependentReader) {
    // A fixed seed gives the same pictures in each run, so a failure here can be repeated.
    std::mt19937 random(1313);
    // The sizes run from the smallest picture to 640 x 480, with both edges reached alone as well.
    // Widths that are no multiple of 8 matter for PNG palettes: a row of 33 pixels at one bit each
    // fills four bytes and one bit of a fifth.
    const std::pair<int, int> sizes[] = {{1, 1},   {2, 3},   {3, 1},     {33, 17},
                                         {639, 2}, {1, 480}, {640, 480}, {251, 7}};
    TempDir dir;
    std::vector<std::string> args = {"-j", "4"};
    int n = 0;
    for (const auto& [w, h] : sizes) {
        const std::string name = Cat("p", n, ".moe");
        // The name above must be built before this line moves n on. The eight pictures get
        // textures 0, 1, 2, 0, 1, 2, 0, 1.
        const auto texture = static_cast<Texture>(n++ % 3);
        WriteBytes(dir / name, EncodeMoe(MakePicture(w, h, texture, random)));
        args.push_back(name);
    }
    fs::create_directory(dir / "bmp");
    fs::create_directory(dir / "png");
    std::vector<std::string> bmp = {"-o", "bmp"}, png = {"-f", "png", "-o", "png"};
    bmp.insert(bmp.end(), args.begin(), args.end());
    png.insert(png.end(), args.begin(), args.end());
    ASSERT_EQ(RunMoe2Bmp(bmp, dir.Path()).status, 0);
    const Moe2BmpRun run = RunMoe2Bmp(png, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    // Eight pictures must give eight names; a file left behind by an unfinished write would make
    // nine.
    EXPECT_EQ(NamesIn(dir / "png").size(), std::size(sizes));  // no temporary file left

    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const auto [w, h] = sizes[i];
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const std::string stem = Cat("p", i);
        const Bytes file = ReadBytes(dir / "png" / (stem + ".png"));
        // A PNG file begins with 8 bytes of signature, then 4 of chunk length, 4 of chunk type, 4
        // of width and 4 of height. That puts the bit depth at byte 24 and the colour type at byte
        // 25, which this check makes readable.
        ASSERT_GT(file.size(), 26u);
        // 8-bit RGB, or a palette of 1, 2, 4 or 8 bits a pixel; never alpha.
        EXPECT_TRUE(
            (file[25] == 2 && file[24] == 8) ||
            (file[25] == 3 && (file[24] == 1 || file[24] == 2 || file[24] == 4 || file[24] == 8)))
            << "colour type " << int{file[25]} << ", bit depth " << int{file[24]};
        QImage fromPng, fromBmp;
        ASSERT_TRUE(
            fromPng.load(QString::fromStdString((dir / "png" / (stem + ".png")).string()), "PNG"));
        ASSERT_TRUE(
            fromBmp.load(QString::fromStdString((dir / "bmp" / (stem + ".bmp")).string()), "BMP"));
        ASSERT_EQ(fromPng.size(), QSize(w, h));
        ASSERT_EQ(fromBmp.size(), QSize(w, h));
        // A palette can carry alpha in a chunk of its own, which the colour type does not show, so
        // the loaded image is asked too.
        EXPECT_FALSE(fromPng.hasAlphaChannel());
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The count goes up just where two pixels differ, and its old value picks out the
                // first difference. A wholly wrong picture thus gives one line with a position,
                // and the total below.
                if (fromPng.pixel(x, y) != fromBmp.pixel(x, y) && wrong++ == 0) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " differs";
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Both names are cut at their first dot, so a.x.moe and a.y.moe share a.png and the later one
// keeps it. The empty file leaves no output, which the list of names at the end confirms.
TEST(PngTest, PngOutputsCollideAndFailAsBmpOutputsDo) {
    TempDir dir;
    std::mt19937 random(7);
    WriteBytes(dir / "a.x.moe", EncodeMoe(MakePicture(4, 4, Texture::Runs, random)));
    WriteBytes(dir / "a.y.moe", EncodeMoe(MakePicture(4, 4, Texture::Runs, random)));
    WriteBytes(dir / "empty.moe", {});
    const Moe2BmpRun run =
        RunMoe2Bmp({"--format=png", "a.x.moe", "a.y.moe", "empty.moe"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "moe2bmp: a.x.moe: its output a.png was replaced by a.y.moe\n"
              "moe2bmp: empty.moe: the file is empty\n");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.png", "a.x.moe", "a.y.moe", "empty.moe"}));
}

}  // namespace
