// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "DecodeCases.h"
#include "convert/MoeDecoder.h"
#include "support/MoeEncoder.h"
#include "support/ReferenceDecoder.h"

namespace {

using namespace decodecases;

TEST(DecodeMoe, PaintsExactlyTheFormatsBytes) {
    for (const DecodeCase& test : Cases()) {
        SCOPED_TRACE(test.name);
        // The file sits in a buffer of exactly its size, so the sanitizer build catches
        // any read past its end.
        auto file = std::make_unique<std::uint8_t[]>(test.file.size());
        std::memcpy(file.get(), test.file.data(), test.file.size());

        Canvas actual;
        DecodeMoe({file.get(), test.file.size()}, *actual.bytes);
        Canvas expected;
        test.expected(expected);
        // The tests' literal reading of the rules must agree, or it cannot judge others.
        Canvas reference;
        moetest::ReferenceDecodeMoe({file.get(), test.file.size()}, *reference.bytes);
        EXPECT_TRUE(*reference.bytes == *expected.bytes);

        const auto& a = *actual.bytes;
        const auto& e = *expected.bytes;
        // Gives the offset to work back from: divided by 1,920 it is the row, and the remainder
        // divided by 3 is the column. ADD_FAILURE lets the loop go on to the other cases.
        const auto diff = std::mismatch(a.begin(), a.end(), e.begin());
        if (diff.first != a.end()) {
            const auto at = diff.first - a.begin();
            ADD_FAILURE() << "first difference at canvas byte " << at << ": got "
                          << int{*diff.first} << ", expected " << int{*diff.second};
        }
    }
}

}  // namespace

namespace {

// Encoded pictures of many widths must land in the canvas at row × 1,920 + 3 × column,
// with every byte right of the picture and below it still 0: a fill or copy that spills
// past its pixels shows up here.
TEST(DecodeMoe, PutsEncodedPicturesInPlaceAndNothingElse) {
    std::mt19937 random(5);
    int n = 0;
    for (int width : {1, 2, 3, 5, 8, 13, 16, 17, 31, 100, 127, 128, 129, 333, 639, 640}) {
        for (auto texture :
             {moetest::Texture::Runs, moetest::Texture::Noise, moetest::Texture::Mixed}) {
            // Steps of 37 modulo 60 give the 48 pictures different heights from 1 to 60, starting
            // 1, 38, 15, so height does not simply grow with width.
            const int height = 1 + (n++ * 37) % 60;
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
            const moetest::Picture picture = moetest::MakePicture(width, height, texture, random);
            const Bytes file = moetest::EncodeMoe(picture);
            Canvas actual;
            DecodeMoe(file, *actual.bytes);
            Canvas expected;
            for (int y = 0; y < height; ++y) {
                std::memcpy(expected.bytes->data() + y * kCanvasRowBytes, picture.At(0, y),
                            3 * static_cast<std::size_t>(width));
            }
            EXPECT_TRUE(*actual.bytes == *expected.bytes);
        }
    }
}

}  // namespace

namespace {

// `file` fed to the piecewise decoder in pieces of the given sizes (the last one takes the
// rest), each piece in a buffer of exactly its size.
std::unique_ptr<DecodeCanvas> DecodeInPieces(const Bytes& file,
                                             const std::vector<std::size_t>& sizes) {
    auto canvas = std::make_unique<DecodeCanvas>();
    MoeDecoder decoder(*canvas);
    std::size_t at = 0;
    bool wantsMore = true;
    // A size of 0 feeds an empty piece, and once `sizes` runs out the rest goes in one: 10 bytes
    // with {4} are fed as 4 and 6.
    for (std::size_t i = 0; wantsMore && at < file.size(); ++i) {
        const std::size_t size =
            i < sizes.size() ? std::min(sizes[i], file.size() - at) : file.size() - at;
        // Freed at the end of each round, so the decoder must have copied the bytes of a code cut
        // here; a pointer kept into the piece would dangle.
        auto piece = std::make_unique<std::uint8_t[]>(size);
        std::memcpy(piece.get(), file.data() + at, size);
        wantsMore = decoder.Feed({piece.get(), size});
        at += size;
    }
    // Called only if the file ran out while the decoder still wanted bytes. An empty file gets no
    // Feed at all, just this.
    if (wantsMore) {
        decoder.Finish();
    }
    return canvas;
}

// memcmp, not the array's element-wise ==, which the sanitizer build makes slow.
bool Same(const DecodeCanvas& a, const DecodeCanvas& b) {
    return std::memcmp(a.data(), b.data(), a.size()) == 0;
}

// The expected side of both tests below comes from the reference decoder, so neither DecodeMoe nor
// MoeDecoder is judged by its own output.
std::unique_ptr<DecodeCanvas> Whole(const Bytes& file) {
    auto canvas = std::make_unique<DecodeCanvas>();
    moetest::ReferenceDecodeMoe(file, *canvas);
    return canvas;
}

// Every way of cutting a small file into two pieces, and byte by byte, gives the canvas of
// the whole file: codes and the header cut by a piece's end are carried over whole.
TEST(MoeDecoder, AnyPieceBoundaryGivesTheWholeFilesCanvas) {
    std::vector<Bytes> files;
    for (const DecodeCase& test : Cases()) {
        files.push_back(test.file);
    }
    std::mt19937 random(11);
    for (auto texture :
         {moetest::Texture::Runs, moetest::Texture::Noise, moetest::Texture::Mixed}) {
        Bytes file = moetest::EncodeMoe(moetest::MakePicture(37, 5, texture, random));
        files.push_back(file);
        file.resize(file.size() - 5);  // cut inside its last code
        files.push_back(file);
    }
    for (const Bytes& file : files) {
        const auto expected = Whole(file);
        // Cut 0 gives a non-empty file an empty first piece, and cut size() leaves no second one.
        // The expected canvas is made once per file because the cuts are many: the 640x480 case
        // has 4 + 2,400 × 4 = 9,604 bytes, so 9,605 cuts.
        for (std::size_t cut = 0; cut <= file.size(); ++cut) {
            SCOPED_TRACE("file of " + std::to_string(file.size()) + " bytes cut at " +
                         std::to_string(cut));
            ASSERT_TRUE(Same(*DecodeInPieces(file, {cut}), *expected));
        }
        ASSERT_TRUE(
            Same(*DecodeInPieces(file, std::vector<std::size_t>(file.size(), 1)), *expected));
    }
}

// Zeros passed over unread (a hole of a sparse file) decode as the same zeros read: in the
// header, at and around code boundaries and at random places of each file, a stretch of
// zeros of each length modulo 4, fed by FeedZeros, gives the canvas of the file with those
// zeros in it. A hole that begins inside a code or the header completes it and leaves the
// next code where the bytes would.
TEST(MoeDecoder, ZerosPassedOverDecodeAsZerosRead) {
    std::mt19937 random(13);
    std::vector<Bytes> files;
    for (const DecodeCase& test : Cases()) {
        if (!test.file.empty()) {
            files.push_back(test.file);
        }
    }
    Bytes cut = moetest::EncodeMoe(moetest::MakePicture(9, 4, moetest::Texture::Noise, random));
    cut.resize(cut.size() - 2);
    files.push_back(cut);
    auto canvas = std::make_unique<DecodeCanvas>();
    for (const Bytes& file : files) {
        std::vector<std::size_t> places;
        for (std::size_t at = 0; at <= std::min<std::size_t>(file.size(), 12); ++at) {
            places.push_back(at);
        }
        for (int i = 0; i < 6; ++i) {
            places.push_back(random() % (file.size() + 1));
        }
        for (const std::size_t at : places) {
            for (const std::size_t zeros : {1, 2, 3, 4, 383}) {
                SCOPED_TRACE("file of " + std::to_string(file.size()) + " bytes, " +
                             std::to_string(zeros) + " zeros at " + std::to_string(at));
                Bytes withZeros(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at));
                withZeros.resize(at + zeros);
                withZeros.insert(withZeros.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                                 file.end());
                canvas->fill(0);
                MoeDecoder decoder(*canvas);
                if (decoder.Feed({file.data(), at}) && decoder.FeedZeros(zeros) &&
                    decoder.Feed({file.data() + at, file.size() - at})) {
                    decoder.Finish();
                }
                ASSERT_TRUE(Same(*canvas, *Whole(withZeros)));
            }
        }
    }
}

// Random streams under random headers, odd ones included, with the decoder's fast paths in
// play (long files, short codes): each decoded whole and in random pieces, compared with the
// literal rules byte for byte.
TEST(MoeDecoder, AgreesWithTheLiteralRulesOnRandomStreams) {
    std::mt19937 random(12);
    const std::uint16_t widths[] = {1,   2,   3,   7,    16, 17,     64,    639,
                                    640, 641, 700, 1300, 0,  0x8000, 0xFFF0};
    const std::uint16_t heights[] = {1, 2, 5, 100, 480, 481, 0x7FFF};
    for (int round = 0; round < 200; ++round) {
        const std::uint16_t width = widths[random() % std::size(widths)];
        const std::uint16_t height = heights[random() % std::size(heights)];
        // Mostly short codes, as pictures with soft edges have, now and then a long one.
        Bytes stream;
        const std::size_t codes = 1 + random() % 3000;
        for (std::size_t i = 0; i < codes; ++i) {
            const unsigned kind = random() % 8;
            // Half the codes are runs of 0 to 16, three in eight are copies of 1 to 16 pixels, and
            // the rest take any control byte.
            const unsigned control = kind < 4   ? random() % 17
                                     : kind < 7 ? 0x81 + random() % 16
                                                : random() % 256;
            stream.push_back(static_cast<std::uint8_t>(control));
            // Must follow the format's code lengths, or pixel bytes would be read as controls and
            // the mix above lost: 0x83 takes 9 bytes, while 0x80 is still a run and takes 3.
            const std::size_t bytes = control > 0x80 ? 3 * (control - 0x80) : 3;
            for (std::size_t b = 0; b < bytes; ++b) {
                stream.push_back(static_cast<std::uint8_t>(random()));
            }
        }
        // Drops 0 to 3 bytes so that some streams end inside a code. Even a single code has 4
        // bytes, so the size cannot go below 1.
        stream.resize(stream.size() - random() % 4);
        const Bytes file = MoeFile(width, height, stream);
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ", round " +
                     std::to_string(round));
        const auto expected = Whole(file);
        auto whole = std::make_unique<DecodeCanvas>();
        DecodeMoe(file, *whole);
        ASSERT_TRUE(Same(*whole, *expected));
        std::vector<std::size_t> sizes;
        // Pieces of 0 to 699 bytes can be shorter or longer than the longest code, 1 + 127 × 3 =
        // 382 bytes.
        for (int i = 0; i < 20; ++i) {
            sizes.push_back(random() % 700);
        }
        ASSERT_TRUE(Same(*DecodeInPieces(file, sizes), *expected));
    }
}

}  // namespace
