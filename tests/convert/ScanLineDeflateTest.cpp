// SPDX-License-Identifier: MIT
#include "convert/ScanLineDeflate.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The stream inflated by zlib (through Qt), which shares no code with the compressor and
// refuses a Huffman code that is over-full or incomplete.
Bytes Inflated(const Bytes& zlib, std::size_t size) {
    QByteArray framed(4, '\0');
    for (int i = 0; i < 4; ++i) {
        framed[i] = static_cast<char>(size >> (24 - 8 * i));
    }
    framed.append(reinterpret_cast<const char*>(zlib.data()), static_cast<qsizetype>(zlib.size()));
    const QByteArray inflated = qUncompress(framed);
    return Bytes(inflated.begin(), inflated.end());
}

// Scan lines of `lineBytes` (a filter byte of 0 first) with each pixel's bytes from `pixel`.
template <typename Pixel>
Bytes Lines(std::size_t lineBytes, std::size_t lines, Pixel pixel) {
    Bytes bytes(lineBytes * lines);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = i % lineBytes == 0 ? 0 : pixel(i);
    }
    return bytes;
}

// Every kind of repetition the compressor looks for, and what it must leave alone, comes
// back exactly; the stream's end (the checksum) is in place.
TEST(DeflateScanLines, InflatesToTheSameBytes) {
    std::mt19937 random(25);
    // Letters of very unequal frequencies: an unlimited Huffman code of them would be deeper
    // than deflate's 15 bits.
    std::vector<std::uint8_t> skewed;
    for (int letter = 0, count = 1, before = 1; letter < 26; ++letter) {
        skewed.insert(skewed.end(), static_cast<std::size_t>(count),
                      static_cast<std::uint8_t>(letter));
        const int next = count + before;
        before = count;
        count = next;
    }
    const Bytes block = Lines(1921, 20, [&](std::size_t) { return random() & 0xFF; });
    struct Case {
        const char* what;
        std::size_t lineBytes;
        Bytes lines;
    };
    const Case cases[] = {
        {"one byte", 1, Bytes{0}},
        {"fewer bytes than a word", 4, Bytes{0, 1, 2, 3, 0, 1, 2}},
        {"runs longer than a match", 1921,
         Lines(1921, 480, [](std::size_t i) { return static_cast<std::uint8_t>(i / 3000 * 7); })},
        {"rows like the row above", 301,
         Lines(301, 200, [&](std::size_t i) { return static_cast<std::uint8_t>((i % 301) * 5); })},
        // Each pixel the one before or above but for one in seven, a repeat of an earlier
        // speck more often than not, on lines whose masks of equal bytes end mid-word.
        {"specks on flat colour", 1003,
         [&] {
             Bytes lines = Lines(1003, 300, [](std::size_t) { return std::uint8_t{0x5A}; });
             for (std::size_t pixel = 0; pixel < lines.size() / 3; ++pixel) {
                 const std::size_t at = 3 * pixel;
                 if (random() % 7 == 0 && at % 1003 != 0 && at % 1003 + 3 <= 1003) {
                     const std::uint8_t shade = static_cast<std::uint8_t>(random() % 5);
                     for (std::size_t c = 0; c < 3; ++c) {
                         lines[at + c] = static_cast<std::uint8_t>(0x5A + shade + c);
                     }
                 }
             }
             return lines;
         }()},
        // Specks again, then the whole of them once more a little farther on: the copy
        // is found three bytes at a time and followed far past what is compared at once.
        {"specks repeated farther back than a line", 1003,
         [&] {
             Bytes specks(20000);
             for (std::uint8_t& byte : specks) {
                 byte = static_cast<std::uint8_t>(random() % 5 == 0 ? random() : 0x5A);
             }
             Bytes lines;
             for (int copy = 0; copy < 3; ++copy) {
                 lines.insert(lines.end(), specks.begin(), specks.end());
             }
             return lines;
         }()},
        // As few bytes as leave each half short of what is compared at once.
        {"specks on a few bytes", 40,
         Lines(40, 3,
               [&](std::size_t i) {
                   return static_cast<std::uint8_t>(i % 5 == 0 ? random() : 0x5A);
               })},
        {"noise, many blocks", 1921,
         Lines(1921, 480, [&](std::size_t) { return random() & 0xFF; })},
        // The block appended twice to an empty vector: inserting it into a copy of itself
        // trips g++ 12's -Warray-bounds in Release.
        {"a repeat farther back than the window", 1921,
         [&] {
             Bytes twice;
             for (int copy = 0; copy < 2; ++copy) {
                 twice.insert(twice.end(), block.begin(), block.end());
             }
             return twice;
         }()},
        {"rows like the row above, farther back than the window", 40001,
         Lines(40001, 3, [](std::size_t i) { return static_cast<std::uint8_t>((i % 40001) * 7); })},
        {"letters of very unequal frequencies", 1000,
         Lines(1000, 1000, [&](std::size_t) { return skewed[random() % skewed.size()]; })},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Bytes zlib;
        const std::size_t size = DeflateScanLines(test.lines, test.lineBytes, 3, zlib);
        ASSERT_LE(size, zlib.size());
        zlib.resize(size);
        EXPECT_TRUE(Inflated(zlib, test.lines.size()) == test.lines);
    }
}

// The buffer is kept from call to call: a short stream after a long one is still exactly its
// own bytes, whatever the longer one left behind it.
TEST(DeflateScanLines, ReturnsTheLengthOfAStreamInAKeptBuffer) {
    const Bytes runs =
        Lines(1921, 480, [](std::size_t i) { return static_cast<std::uint8_t>(i / 500); });
    const Bytes small =
        Lines(13, 3, [](std::size_t i) { return static_cast<std::uint8_t>(i * 31); });
    Bytes zlib;
    DeflateScanLines(runs, 1921, 3, zlib);
    const std::size_t size = DeflateScanLines(small, 13, 3, zlib);
    EXPECT_TRUE(Inflated(Bytes(zlib.begin(), zlib.begin() + static_cast<std::ptrdiff_t>(size)),
                         small.size()) == small);
}

}  // namespace
