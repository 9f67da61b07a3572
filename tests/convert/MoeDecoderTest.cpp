// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "convert/MoeDecoder.h"
#include "support/MoeEncoder.h"
#include "support/ReferenceDecoder.h"

namespace {

using moetest::Bytes;
using moetest::MoeFile;
using Pixel = std::array<std::uint8_t, 3>;

const Pixel A = {0x11, 0x22, 0x33};
const Pixel B = {0x44, 0x55, 0x66};

// Distinct, never all-zero pixels P(0), P(1), ...
Pixel P(int i) {
    return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0x5A};
}

class StreamBuilder {
  public:
    StreamBuilder& Run(int count, const Pixel& p) {
        bytes_.push_back(static_cast<std::uint8_t>(count));
        bytes_.insert(bytes_.end(), p.begin(), p.end());
        return *this;
    }
    StreamBuilder& Runs(int codes, int count, const Pixel& p) {
        for (int i = 0; i < codes; ++i)
            Run(count, p);
        return *this;
    }
    // A copy code of `count` pixels P(first), P(first + 1), ...
    StreamBuilder& Copy(int count, int first) {
        bytes_.push_back(static_cast<std::uint8_t>(0x80 + count));
        for (int i = 0; i < count; ++i) {
            const Pixel p = P(first + i);
            bytes_.insert(bytes_.end(), p.begin(), p.end());
        }
        return *this;
    }
    StreamBuilder& Raw(const Bytes& raw) {
        bytes_.insert(bytes_.end(), raw.begin(), raw.end());
        return *this;
    }
    Bytes File(std::uint16_t width, std::uint16_t height) const {
        return MoeFile(width, height, bytes_);
    }
    // The file cut after its first `keep` bytes.
    Bytes Cut(std::uint16_t width, std::uint16_t height, std::size_t keep) const {
        Bytes file = File(width, height);
        file.resize(keep);
        return file;
    }

  private:
    Bytes bytes_;
};

struct Canvas {
    std::unique_ptr<DecodeCanvas> bytes = std::make_unique<DecodeCanvas>();
    void Put(std::size_t at, const Pixel& p) { std::memcpy(bytes->data() + at, p.data(), 3); }
    void Fill(std::size_t from, std::size_t to, const Pixel& p) {
        for (std::size_t at = from; at < to; at += 3)
            Put(at, p);
    }
};

struct DecodeCase {
    std::string name;
    Bytes file;
    std::function<void(Canvas&)> expected;  // paints every byte that must not stay 0
};

void NothingPainted(Canvas&) {}

std::vector<DecodeCase> Cases() {
    std::vector<DecodeCase> c;
    c.push_back({"2x2 run covers both rows", StreamBuilder().Run(4, A).File(2, 2), [](Canvas& e) {
                     for (std::size_t at : {0, 3, 1920, 1923})
                         e.Put(at, A);
                 }});
    c.push_back({"2x2 run, later codes never read", StreamBuilder().Run(4, A).Run(5, B).File(2, 2),
                 [](Canvas& e) {
                     for (std::size_t at : {0, 3, 1920, 1923})
                         e.Put(at, A);
                 }});
    c.push_back({"2x2 copy covers both rows", StreamBuilder().Copy(4, 1).File(2, 2), [](Canvas& e) {
                     e.Put(0, P(1));
                     e.Put(3, P(2));
                     e.Put(1920, P(3));
                     e.Put(1923, P(4));
                 }});
    c.push_back({"empty run code skips its pixel",
                 StreamBuilder().Raw({0x00, 0x77, 0x88, 0x99}).Run(2, A).File(2, 1),
                 [](Canvas& e) { e.Fill(0, 6, A); }});
    c.push_back({"longest run is 128", StreamBuilder().Run(128, A).File(128, 1),
                 [](Canvas& e) { e.Fill(0, 384, A); }});
    c.push_back({"longest copy is 127", StreamBuilder().Copy(127, 0).File(127, 1), [](Canvas& e) {
                     for (int i = 0; i < 127; ++i)
                         e.Put(3 * i, P(i));
                 }});
    c.push_back(
        {"1x1 copy", StreamBuilder().Copy(1, 7).File(1, 1), [](Canvas& e) { e.Put(0, P(7)); }});
    c.push_back(
        {"3x3 codes cross rows", StreamBuilder().Run(5, A).Copy(4, 1).File(3, 3), [](Canvas& e) {
             e.Fill(0, 9, A);
             e.Fill(1920, 1926, A);
             e.Put(1926, P(1));
             e.Put(3840, P(2));
             e.Put(3843, P(3));
             e.Put(3846, P(4));
         }});
    c.push_back({"last code runs on below the picture",
                 StreamBuilder().Run(2, A).Run(3, B).File(3, 1), [](Canvas& e) {
                     e.Fill(0, 6, A);
                     e.Put(6, B);
                     e.Put(1920, B);
                     e.Put(1923, B);
                 }});
    c.push_back({"code after the picture's end is never read",
                 StreamBuilder().Run(2, A).Run(5, B).File(2, 1),
                 [](Canvas& e) { e.Fill(0, 6, A); }});
    c.push_back({"640x480 fills every byte", StreamBuilder().Runs(2400, 128, A).File(640, 480),
                 [](Canvas& e) { e.Fill(0, kCanvasBytes, A); }});
    for (std::uint16_t height : {0x0000, 0x8000, 0xFFFF}) {
        c.push_back({"height " + std::to_string(height) + " decodes nothing",
                     StreamBuilder().Runs(10, 128, A).File(640, height), NothingPainted});
    }
    c.push_back({"640x481 run stops at the canvas end",
                 StreamBuilder().Runs(2399, 128, A).Run(126, A).Run(5, B).File(640, 481),
                 [](Canvas& e) {
                     e.Fill(0, 921594, A);
                     e.Put(921594, B);
                     e.Put(921597, B);
                 }});
    c.push_back({"640x481 copy stops at the canvas end",
                 StreamBuilder().Runs(2399, 128, A).Run(126, A).Copy(5, 1).File(640, 481),
                 [](Canvas& e) {
                     e.Fill(0, 921594, A);
                     e.Put(921594, P(1));
                     e.Put(921597, P(2));
                 }});
    {
        StreamBuilder s;
        for (int i = 0; i < 14; ++i)
            s.Copy(100, 100 * i);
        c.push_back({"700x2 overflow is overwritten by the next row", s.Run(5, B).File(700, 2),
                     [](Canvas& e) {
                         for (int x = 0; x < 640; ++x)
                             e.Put(3 * x, P(x));
                         for (int x = 0; x < 700; ++x)
                             e.Put(1920 + 3 * x, P(700 + x));
                     }});
    }
    {
        StreamBuilder s;
        for (int i = 0; i < 5; ++i)
            s.Copy(120, 120 * i);
        c.push_back({"649x1 row end moves back inside a code",
                     s.Copy(100, 600).Run(5, B).File(649, 1), [](Canvas& e) {
                         for (int x = 0; x < 640; ++x)
                             e.Put(3 * x, P(x));
                         for (int i = 0; i < 51; ++i)
                             e.Put(1920 + 3 * i, P(649 + i));
                     }});
    }
    {
        StreamBuilder s;
        for (int i = 0; i < 10; ++i)
            s.Copy(127, 127 * i);
        c.push_back({"1300x2 ends inside the first picture row",
                     s.Copy(10, 1270).Runs(3, 128, B).File(1300, 2), [](Canvas& e) {
                         for (int x = 0; x < 1280; ++x)
                             e.Put(3 * x, P(x));
                     }});
    }
    c.push_back({"1000x1 ends after column 639",
                 StreamBuilder().Runs(5, 128, A).Runs(3, 128, B).File(1000, 1),
                 [](Canvas& e) { e.Fill(0, 1920, A); }});
    c.push_back({"width 0 ends its row after 65,536 pixels",
                 StreamBuilder().Runs(545, 128, A).Runs(3, 128, B).File(0, 110), [](Canvas& e) {
                     e.Fill(0, 196608, A);
                     e.Fill(198528, 211200, A);
                 }});
    c.push_back({"width 0xFFFF ends its row after 65,535 pixels",
                 StreamBuilder().Runs(545, 128, A).Runs(3, 128, B).File(0xFFFF, 110),
                 [](Canvas& e) {
                     e.Fill(0, 196605, A);
                     e.Fill(198528, 211203, A);
                 }});
    c.push_back({"width 0x8000 never ends a row",
                 StreamBuilder().Runs(10, 128, A).Runs(3, 128, B).File(0x8000, 2),
                 [](Canvas& e) { e.Fill(0, 3840, A); }});
    c.push_back({"width 0x8000 runs to the canvas end",
                 StreamBuilder().Runs(2400, 128, A).Runs(3, 128, B).File(0x8000, 0x7FFF),
                 [](Canvas& e) { e.Fill(0, kCanvasBytes, A); }});

    // Files that end before decoding does: nothing outside them is read, every whole
    // pixel before the cut is put out, a cut pixel is not.
    for (std::size_t keep : {0, 1, 2, 3, 4}) {
        c.push_back({"header cut to " + std::to_string(keep) + " bytes",
                     StreamBuilder().Run(4, A).Cut(2, 2, keep), NothingPainted});
    }
    for (std::size_t keep : {5, 6, 7}) {
        c.push_back({"run pixel cut to " + std::to_string(keep - 5) + " bytes",
                     StreamBuilder().Run(4, A).Cut(2, 2, keep), NothingPainted});
    }
    c.push_back({"copy cut inside its third pixel", StreamBuilder().Copy(4, 1).Cut(2, 2, 12),
                 [](Canvas& e) {
                     e.Put(0, P(1));
                     e.Put(3, P(2));
                 }});
    c.push_back({"copy cut before its first pixel", StreamBuilder().Copy(4, 1).Cut(2, 2, 5),
                 NothingPainted});
    c.push_back({"stream ends between codes", StreamBuilder().Run(2, A).File(2, 2),
                 [](Canvas& e) { e.Fill(0, 6, A); }});
    c.push_back({"cut copy after a run crossing rows",
                 StreamBuilder().Run(5, A).Copy(4, 1).Cut(3, 3, 4 + 4 + 1 + 6 + 2), [](Canvas& e) {
                     e.Fill(0, 9, A);
                     e.Fill(1920, 1926, A);
                     e.Put(1926, P(1));
                     e.Put(3840, P(2));
                 }});
    return c;
}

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
    for (std::size_t i = 0; wantsMore && at < file.size(); ++i) {
        const std::size_t size =
            i < sizes.size() ? std::min(sizes[i], file.size() - at) : file.size() - at;
        auto piece = std::make_unique<std::uint8_t[]>(size);
        std::memcpy(piece.get(), file.data() + at, size);
        wantsMore = decoder.Feed({piece.get(), size});
        at += size;
    }
    if (wantsMore) {
        decoder.Finish();
    }
    return canvas;
}

// memcmp, not the array's element-wise ==, which the sanitizer build makes slow.
bool Same(const DecodeCanvas& a, const DecodeCanvas& b) {
    return std::memcmp(a.data(), b.data(), a.size()) == 0;
}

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
            const unsigned control = kind < 4   ? random() % 17
                                     : kind < 7 ? 0x81 + random() % 16
                                                : random() % 256;
            stream.push_back(static_cast<std::uint8_t>(control));
            const std::size_t bytes = control > 0x80 ? 3 * (control - 0x80) : 3;
            for (std::size_t b = 0; b < bytes; ++b) {
                stream.push_back(static_cast<std::uint8_t>(random()));
            }
        }
        stream.resize(stream.size() - random() % 4);
        const Bytes file = MoeFile(width, height, stream);
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ", round " +
                     std::to_string(round));
        const auto expected = Whole(file);
        auto whole = std::make_unique<DecodeCanvas>();
        DecodeMoe(file, *whole);
        ASSERT_TRUE(Same(*whole, *expected));
        std::vector<std::size_t> sizes;
        for (int i = 0; i < 20; ++i) {
            sizes.push_back(random() % 700);
        }
        ASSERT_TRUE(Same(*DecodeInPieces(file, sizes), *expected));
    }
}

}  // namespace
