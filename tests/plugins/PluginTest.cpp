// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <random>

#include "convert/BmpFormat.h"
#include "convert/ConvertFile.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
namespace fs = std::filesystem;

QString Name(const fs::path& path) {
    return QFile::decodeName(path.c_str());
}

std::uint32_t Field32(const Bytes& bmp, std::size_t at) {
    return bmp[at] | (bmp[at + 1] << 8) | (bmp[at + 2] << 16) |
           (static_cast<std::uint32_t>(bmp[at + 3]) << 24);
}

// How many pixels of `image` differ from the BMP file `bmp` that ConvertFile wrote; the
// first is reported.
int Differences(const QImage& image, const Bytes& bmp) {
    const std::uint32_t width = Field32(bmp, 18), height = Field32(bmp, 22);
    EXPECT_EQ(image.width(), static_cast<int>(width));
    EXPECT_EQ(image.height(), static_cast<int>(height));
    if (image.width() != static_cast<int>(width) || image.height() != static_cast<int>(height)) {
        return -1;
    }
    int wrong = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = bmp.data() + kBmpHeaderBytes + (height - 1 - y) * RowBytes(width);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = row + 3 * x;
            const QRgb got = image.pixel(static_cast<int>(x), static_cast<int>(y));
            if (got != qRgb(p[2], p[1], p[0]) && wrong++ == 0) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got;
            }
        }
    }
    return wrong;
}

class PluginTest : public ::testing::Test {
  protected:
    TempDir dir;
    fs::path moe = dir / "p.moe";
    fs::path bmp = dir / "p.bmp";
};

TEST_F(PluginTest, QtListsTheFormat) {
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("moe"));
    EXPECT_TRUE(QImageReader::supportedMimeTypes().contains("image/x-moe"));
}

// Every file ConvertFile turns into a BMP reads as the same pixels: odd widths (whose BMP
// rows carry fill bytes), the largest picture, and streams cut off or running past the
// picture.
TEST_F(PluginTest, ReadsTheBmpsPixels) {
    std::mt19937 random(11);
    struct Case {
        int width, height;
        int cutBytes;  // taken off the end of the encoded file
    };
    const Case cases[] = {{1, 1, 0},   {3, 3, 0},     {5, 2, 0},     {7, 7, 0},     {13, 17, 0},
                          {127, 5, 0}, {509, 9, 0},   {639, 479, 0}, {640, 480, 0}, {1, 480, 0},
                          {640, 1, 0}, {33, 21, 200}, {101, 3, 7},   {9, 9, 1}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " cut " +
                     std::to_string(c.cutBytes));
        const Picture picture =
            MakePicture(c.width, c.height, static_cast<Texture>(n++ % 3), random);
        Bytes file = EncodeMoe(picture);
        file.resize(file.size() - std::min<std::size_t>(file.size() - 4, c.cutBytes));
        WriteBytes(moe, file);
        ASSERT_TRUE(ConvertFile(moe, bmp).Written());

        QImageReader reader(Name(moe));
        EXPECT_TRUE(reader.canRead());
        EXPECT_EQ(reader.format(), "moe");
        EXPECT_EQ(reader.size(), QSize(c.width, c.height));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(Differences(image, ReadBytes(bmp)), 0);
    }
    // The plain constructor, as most programs use it.
    EXPECT_EQ(Differences(QImage(Name(moe)), ReadBytes(bmp)), 0);
}

// Whatever ConvertFile refuses, the reader refuses too: a null image and an error, no crash.
TEST_F(PluginTest, RefusesWhatIsNoPicture) {
    const Bytes stream = {0x02, 1, 2, 3};
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"1 byte", {1}},
        {"3 bytes", {1, 0, 1}},
        {"width 0", MoeFile(0, 1, stream)},
        {"height 0", MoeFile(1, 0, stream)},
        {"width 641", MoeFile(641, 1, stream)},
        {"height 481", MoeFile(1, 481, stream)},
        {"width 0xFFFF", MoeFile(0xFFFF, 2, stream)},
        {"height 0x8000", MoeFile(2, 0x8000, stream)},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(moe, c.bytes);
        EXPECT_FALSE(ConvertFile(moe, bmp).Written());

        QImageReader reader(Name(moe));
        EXPECT_FALSE(reader.canRead());
        const QImage image = reader.read();
        EXPECT_TRUE(image.isNull());
        EXPECT_NE(reader.error(), QImageReader::UnknownError);
        EXPECT_FALSE(reader.errorString().isEmpty());
        EXPECT_TRUE(QImage(Name(moe)).isNull());
    }
    // Not a file at all, or none there.
    fs::create_directory(dir / "folder.moe");
    for (const fs::path& path : {dir / "folder.moe", dir / "missing.moe"}) {
        SCOPED_TRACE(path.filename().string());
        QImageReader reader(Name(path));
        EXPECT_TRUE(reader.read().isNull());
        EXPECT_FALSE(reader.errorString().isEmpty());
    }
}

// The name claims a file in any letter case; bytes without a name are claimed by a
// plausible header only, and other formats' bytes are left to their own readers.
TEST_F(PluginTest, ClaimsByNameOrByHeader) {
    std::mt19937 random(12);
    const Picture picture = MakePicture(21, 13, Texture::Mixed, random);
    const Bytes file = EncodeMoe(picture);
    WriteBytes(dir / "UPPER.MOE", file);
    WriteBytes(dir / "picture.dat", file);
    WriteBytes(moe, file);
    ASSERT_TRUE(ConvertFile(moe, bmp).Written());
    for (const char* name : {"UPPER.MOE", "picture.dat"}) {
        SCOPED_TRACE(name);
        QImageReader reader(Name(dir / name));
        EXPECT_EQ(reader.format(), "moe");
        EXPECT_EQ(Differences(reader.read(), ReadBytes(bmp)), 0);
    }

    QByteArray bytes(reinterpret_cast<const char*>(file.data()),
                     static_cast<qsizetype>(file.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader fromBytes(&buffer);
    EXPECT_EQ(fromBytes.format(), "moe");
    EXPECT_EQ(Differences(fromBytes.read(), ReadBytes(bmp)), 0);

    // A PNG and a BMP keep their readers; bytes with an implausible header are not claimed.
    QImage small(3, 2, QImage::Format_RGB32);
    small.fill(qRgb(1, 2, 3));
    for (const char* format : {"png", "bmp"}) {
        SCOPED_TRACE(format);
        QByteArray encoded;
        QBuffer out(&encoded);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(small.save(&out, format));
        QBuffer in(&encoded);
        in.open(QIODevice::ReadOnly);
        QImageReader other(&in);
        EXPECT_EQ(other.format(), format);
        EXPECT_EQ(other.read().pixel(2, 1), qRgb(1, 2, 3));
    }
    for (const Bytes& bad :
         {MoeFile(0, 5, {1, 1, 2, 3}), MoeFile(700, 5, {1, 1, 2, 3}), Bytes{7, 0}}) {
        QByteArray data(reinterpret_cast<const char*>(bad.data()),
                        static_cast<qsizetype>(bad.size()));
        QBuffer in(&data);
        in.open(QIODevice::ReadOnly);
        QImageReader reader(&in);
        EXPECT_NE(reader.format(), "moe");
        EXPECT_TRUE(reader.read().isNull());
    }
}

}  // namespace
