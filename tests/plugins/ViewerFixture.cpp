// SPDX-License-Identifier: MIT
// The picture the checks with real programs show, and the judge of what they made of it.
// Usage: viewer_fixture write FILE.moe
//        viewer_fixture illustration FILE.moe WIDTH HEIGHT   (a picture like a game's)
//        viewer_fixture same PNG FILE.moe        (the PNG shows the MOE file's picture exactly)
//        viewer_fixture thumbnail PNG SIZE URI   (a thumbnail as a thumbnail cache holds it)
//        viewer_fixture screen PNG               (a screenshot with the picture somewhere on it)
// The picture is 240 × 160: four flat quarters, red, green, blue and yellow clockwise from the
// top left, so that both where the colours are and that they are the picture's can be seen.
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

constexpr int kWidth = 240, kHeight = 160;
const QRgb kQuarters[4] = {qRgb(230, 20, 20), qRgb(20, 200, 40), qRgb(240, 220, 10),
                           qRgb(30, 40, 220)};  // top left, top right, bottom left, bottom right

int Quarter(int x, int y, int width, int height) {
    return (y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0);
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "viewer_fixture: %s\n", what.c_str());
    return 1;
}

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

int Write(const char* path) {
    moetest::Picture picture{kWidth, kHeight, moetest::Bytes(kWidth * kHeight * 3)};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const QRgb c = kQuarters[Quarter(x, y, kWidth, kHeight)];
            std::uint8_t* p = &picture.pixels[3 * (y * kWidth + x)];
            p[0] = static_cast<std::uint8_t>(qBlue(c));
            p[1] = static_cast<std::uint8_t>(qGreen(c));
            p[2] = static_cast<std::uint8_t>(qRed(c));
        }
    }
    moetest::WriteBytes(path, moetest::EncodeMoe(picture));
    return 0;
}

// Fitted into SIZE on the longer side, the quarters in their places (a pixel of blending
// allowed where they meet), the source's URI recorded as the freedesktop thumbnail
// standard asks.
int Thumbnail(const char* path, int size, const char* uri) {
    const QImage image(QString::fromLocal8Bit(path));
    if (image.isNull()) {
        return Fail(std::string("cannot read ") + path);
    }
    const int width = size, height = kHeight * size / kWidth;
    if (image.width() != width || image.height() != height) {
        return Fail("the thumbnail is " + std::to_string(image.width()) + "x" +
                    std::to_string(image.height()) + ", not " + std::to_string(width) + "x" +
                    std::to_string(height));
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (std::abs(2 * x + 1 - width) <= 2 || std::abs(2 * y + 1 - height) <= 2) {
                continue;
            }
            if (!Near(image.pixel(x, y), kQuarters[Quarter(x, y, width, height)], 2)) {
                return Fail("pixel " + std::to_string(x) + "," + std::to_string(y) +
                            " is not its quarter's colour");
            }
        }
    }
    if (image.text("Thumb::URI") != QString::fromUtf8(uri)) {
        return Fail("Thumb::URI is '" + image.text("Thumb::URI").toStdString() + "'");
    }
    std::printf("thumbnail %dx%d with the picture's colours in place\n", width, height);
    return 0;
}

// Each quarter's colour covers a block of at least a quarter of the picture's pixels, and the
// blocks stand as in the picture: red left of green and above yellow, blue right of yellow.
int Screen(const char* path) {
    const QImage image(QString::fromLocal8Bit(path));
    if (image.isNull()) {
        return Fail(std::string("cannot read ") + path);
    }
    long count[4] = {};
    double sumX[4] = {}, sumY[4] = {};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            for (int q = 0; q < 4; ++q) {
                if (Near(image.pixel(x, y), kQuarters[q], 3)) {
                    ++count[q];
                    sumX[q] += x;
                    sumY[q] += y;
                }
            }
        }
    }
    const char* names[4] = {"red", "green", "yellow", "blue"};
    double cx[4], cy[4];
    for (int q = 0; q < 4; ++q) {
        if (count[q] < kWidth * kHeight / 16) {
            return Fail(std::string("too little ") + names[q] +
                        " on the screen: " + std::to_string(count[q]) + " pixels");
        }
        cx[q] = sumX[q] / count[q];
        cy[q] = sumY[q] / count[q];
    }
    if (!(cx[0] < cx[1] && cx[2] < cx[3] && cy[0] < cy[2] && cy[1] < cy[3])) {
        return Fail("the quarters are not where the picture has them");
    }
    std::printf("picture drawn: red %ld, green %ld, yellow %ld, blue %ld pixels, in place\n",
                count[0], count[1], count[2], count[3]);
    return 0;
}

int Illustration(const char* path, int width, int height) {
    std::mt19937 random(2026);
    const moetest::Picture picture =
        moetest::MakePicture(width, height, moetest::Texture::Mixed, random);
    moetest::WriteBytes(path, moetest::EncodeMoe(picture));
    return 0;
}

// Pixel for pixel, the picture `moe` holds (made by Write or Illustration, whose encoding is
// exact) is what `png` shows.
int Same(const char* png, const char* moe) {
    const QImage image(QString::fromLocal8Bit(png));
    const moetest::Bytes file = moetest::ReadBytes(moe);
    if (image.isNull() || file.size() < 4) {
        return Fail(std::string("cannot read ") + png + " or " + moe);
    }
    const int width = file[0] | (file[1] << 8), height = file[2] | (file[3] << 8);
    if (image.width() != width || image.height() != height) {
        return Fail("the picture shown is " + std::to_string(image.width()) + "x" +
                    std::to_string(image.height()) + ", not " + std::to_string(width) + "x" +
                    std::to_string(height));
    }
    // Decoded by hand: the tests' encoder writes whole codes only.
    std::vector<QRgb> pixels;
    for (std::size_t at = 4; at < file.size() && pixels.size() < std::size_t(width * height);) {
        const int control = file[at++];
        const int count = control > 0x80 ? control - 0x80 : control;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* p = &file[control > 0x80 ? at + 3 * i : at];
            pixels.push_back(qRgb(p[2], p[1], p[0]));
        }
        at += control > 0x80 ? 3 * count : 3;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (image.pixel(x, y) != pixels[std::size_t(y * width + x)]) {
                return Fail("pixel " + std::to_string(x) + "," + std::to_string(y) + " differs");
            }
        }
    }
    std::printf("%dx%d, every pixel the picture's\n", width, height);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "write" && argc == 3) {
        return Write(argv[2]);
    }
    if (command == "illustration" && argc == 5) {
        return Illustration(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    }
    if (command == "same" && argc == 4) {
        return Same(argv[2], argv[3]);
    }
    if (command == "thumbnail" && argc == 5) {
        return Thumbnail(argv[2], std::atoi(argv[3]), argv[4]);
    }
    if (command == "screen" && argc == 3) {
        return Screen(argv[2]);
    }
    std::fprintf(stderr,
                 "usage: viewer_fixture write FILE.moe | illustration FILE.moe W H | "
                 "same PNG FILE.moe | thumbnail PNG SIZE URI | screen PNG\n");
    return 2;
}
