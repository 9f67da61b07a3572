// SPDX-License-Identifier: MIT
#include "convert/PictureFile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cstring>
#include <random>
#include <string>

#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

using moetest::Bytes;

// Stores the low byte first, as BMP headers need: 0x1234 becomes 34 12. The buffer must already
// reach past at + 1, since nothing here grows it.
void Put16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Low half first, so the four bytes are little-endian too. A negative number cast to unsigned
// keeps its two's complement form: -11 is stored as F5 FF FF FF.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// A BMP file of `picture` as a 24- or 32-bit uncompressed file, rows bottom-up or top-down;
// `bits` and `compression` are only written into the header when they name other kinds.
Bytes Bmp(const moetest::Picture& picture, unsigned bits, bool topDown,
          std::uint32_t compression = 0) {
    // Rows are padded to a multiple of 4 bytes. A row of 37 pixels at 24 bits has 888 bits; (888 +
    // 31) / 32 * 4 gives 112 bytes, one more than the 111 of its pixels.
    const std::size_t stride = (static_cast<std::size_t>(picture.width) * bits + 31) / 32 * 4;
    // The pixels start at 54, after a file header of 14 bytes and an info header of 40. Filling
    // with zeros settles the row padding and each header field not set below.
    Bytes file(54 + stride * picture.height, 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, static_cast<std::uint32_t>(file.size()));
    Put32(file, 10, 54);
    Put32(file, 14, 40);
    Put32(file, 18, static_cast<std::uint32_t>(picture.width));
    // A negative height is how a BMP says that its first stored row is the top one.
    Put32(file, 22, static_cast<std::uint32_t>(topDown ? -picture.height : picture.height));
    Put16(file, 26, 1);
    Put16(file, 28, bits);
    Put32(file, 30, compression);
    // Other depths keep zeros for pixels and get no palette, which is enough for files that are to
    // be refused for their kind.
    if (bits == 24 || bits == 32) {
        for (int y = 0; y < picture.height; ++y) {
            // Bottom-up, row 0 of a picture 11 high is stored as row 10.
            const int stored = topDown ? y : picture.height - 1 - y;
            for (int x = 0; x < picture.width; ++x) {
                std::uint8_t* p = &file[54 + stored * stride + x * bits / 8];
                // Picture pixels are already in the blue, green, red order of a BMP, so they are
                // copied as they are.
                std::memcpy(p, picture.At(x, y), 3);
                if (bits == 32) {
                    p[3] = 0x5A;  // not used
                }
            }
        }
    }
    return file;
}

// `image` as a PNG file, by Qt's writer (which shares no code with the reader).
Bytes Png(const QImage& image) {
    // The buffer writes into this array and doesn't own it, so the array is declared first and
    // outlives it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return Bytes(bytes.begin(), bytes.end());
}

QImage ToImage(const moetest::Picture& picture, QImage::Format format) {
    // Pixels are set in RGB32 whatever the target, because setPixel takes a colour there but a
    // palette index in an indexed image. Converting comes last; RGB32 counts as opaque, so an
    // ARGB32 result has alpha 255 throughout.
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.At(x, y);
            image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    }
    return image.convertToFormat(format);
}

// Each call overwrites the same file, whose name has no extension, so the name tells the reader
// nothing about the kind. The outcome goes to `result` for the caller to check.
RgbPicture Read(const moetest::TempDir& dir, const Bytes& file, ConvertResult& result) {
    moetest::WriteBytes(dir / "in", file);
    RgbPicture picture;
    result = ReadPictureFile(dir / "in", picture);
    return picture;
}

// Every kind that is read gives exactly the picture's pixels.
TEST(ReadPictureFile, ReadsBmpAndPngKindsToTheSamePixels) {
    moetest::TempDir dir;
    // The fixed seed makes the same pictures on every run, as long as the calls that draw from it
    // keep their order.
    std::mt19937 random(31);
    // At 24 bits a width of 37 leaves a padding byte after each row, so a reader that ignored
    // padding would shift the rows.
    const moetest::Picture picture = moetest::MakePicture(37, 11, moetest::Texture::Mixed, random);
    // Few colours, so that the palette and grey PNG kinds hold them exactly.
    moetest::Picture grey = moetest::MakePicture(5, 3, moetest::Texture::Runs, random);
    // Copies the first byte of each pixel over the other two, which makes it a pure grey.
    for (std::size_t i = 0; i < grey.pixels.size(); i += 3) {
        grey.pixels[i + 1] = grey.pixels[i + 2] = grey.pixels[i];
    }
    const struct {
        const char* name;
        Bytes file;
        const moetest::Picture& expected;
    } cases[] = {
        {"24-bit bottom-up BMP", Bmp(picture, 24, false), picture},
        {"24-bit top-down BMP", Bmp(picture, 24, true), picture},
        {"32-bit bottom-up BMP", Bmp(picture, 32, false), picture},
        {"32-bit top-down BMP", Bmp(picture, 32, true), picture},
        {"RGB PNG", Png(ToImage(picture, QImage::Format_RGB888)), picture},
        {"opaque RGBA PNG", Png(ToImage(picture, QImage::Format_ARGB32)), picture},
        {"16-bit RGB PNG", Png(ToImage(picture, QImage::Format_RGBX64)), picture},
        {"palette PNG", Png(ToImage(grey, QImage::Format_Indexed8)), grey},
        {"grey PNG", Png(ToImage(grey, QImage::Format_Grayscale8)), grey},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ConvertResult result;
        const RgbPicture read = Read(dir, test.file, result);
        // A failure here ends the whole test, so the kinds after it are not tried.
        ASSERT_EQ(result, ConvertResult{});
        EXPECT_EQ(read.width, static_cast<std::uint32_t>(test.expected.width));
        EXPECT_EQ(read.height, static_cast<std::uint32_t>(test.expected.height));
        // Comparing inside EXPECT_TRUE keeps a failure from printing the pixel arrays.
        EXPECT_TRUE(read.pixels == test.expected.pixels);
    }
}

// Each kind that is not read is refused with its own reason, and so is every broken file.
TEST(ReadPictureFile, RefusesOtherKindsWithTheirReason) {
    moetest::TempDir dir;
    std::mt19937 random(32);
    const moetest::Picture small = moetest::MakePicture(4, 3, moetest::Texture::Noise, random);
    // Each of these two pictures is one pixel past one limit and well within the other, so each
    // limit is tested alone.
    const moetest::Picture wide = moetest::MakePicture(641, 1, moetest::Texture::Noise, random);
    const moetest::Picture tall = moetest::MakePicture(1, 481, moetest::Texture::Noise, random);
    QImage translucent = ToImage(small, QImage::Format_ARGB32);
    // One pixel, one step below the opaque 255, must be enough for a refusal.
    translucent.setPixel(1, 1, qRgba(10, 20, 30, 254));
    Bytes cut = Bmp(small, 24, false);
    // Four pixels fill 12 bytes with no padding, so the byte lost is pixel data: 89 bytes remain
    // of the 90 that the header states.
    cut.pop_back();
    Bytes brokenPng = Png(ToImage(small, QImage::Format_RGB888));
    // Offset 29 is the sum's first byte, after 8 bytes of signature, 4 of length, 4 of type and 13
    // of data.
    brokenPng[29] ^= 0xFF;  // inside the header chunk: its check sum no longer matches
    const struct {
        const char* name;
        Bytes file;
        ConvertStatus status;
    } cases[] = {
        {"8-bit paletted BMP", Bmp(small, 8, false), ConvertStatus::PictureKindNotRead},
        {"4-bit paletted BMP", Bmp(small, 4, false), ConvertStatus::PictureKindNotRead},
        {"16-bit BMP", Bmp(small, 16, false), ConvertStatus::PictureKindNotRead},
        {"RLE8 BMP", Bmp(small, 8, false, 1), ConvertStatus::PictureKindNotRead},
        {"bit fields BMP", Bmp(small, 32, false, 3), ConvertStatus::PictureKindNotRead},
        {"BMP wider than 640", Bmp(wide, 24, false), ConvertStatus::PictureTooLarge},
        {"BMP higher than 480", Bmp(tall, 24, true), ConvertStatus::PictureTooLarge},
        {"BMP cut short", cut, ConvertStatus::PictureDamaged},
        {"BMP header alone", Bytes{'B', 'M', 0, 0}, ConvertStatus::PictureDamaged},
        {"PNG wider than 640", Png(ToImage(wide, QImage::Format_RGB888)),
         ConvertStatus::PictureTooLarge},
        {"PNG with a translucent pixel", Png(translucent), ConvertStatus::PictureTransparent},
        {"PNG with a broken header", brokenPng, ConvertStatus::PictureDamaged},
        {"a MOE file", moetest::EncodeMoe(small), ConvertStatus::NotAPictureFile},
        {"an empty file", Bytes{}, ConvertStatus::SourceEmpty},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ConvertResult result;
        Read(dir, test.file, result);
        EXPECT_EQ(result.status, test.status) << Describe(result);
        // Every refusal must also have a text to show.
        EXPECT_FALSE(Describe(result).empty());
    }
    RgbPicture picture;
    // The directory is new and nothing writes this name, so opening fails, and the result must
    // carry the system's error code beside the status.
    const ConvertResult missing = ReadPictureFile(dir / "missing.bmp", picture);
    EXPECT_EQ(missing, (ConvertResult{ConvertStatus::SourceNotOpened, ENOENT}));
}

}  // namespace
