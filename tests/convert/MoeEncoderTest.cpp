// SPDX-License-Identifier: MIT
#include "convert/MoeEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DecodeCases.h"
#include "convert/MoeDecoder.h"
#include "support/MoeEncoder.h"

namespace {

using moetest::Bytes;
using moetest::Picture;

Bytes Encode(const PictureRows& rows) {
    Bytes file;
    EXPECT_EQ(EncodeMoe(rows, file).status, ConvertStatus::Ok);
    return file;
}

Bytes Encode(const Picture& picture) {
    return Encode({static_cast<std::uint32_t>(picture.width),
                   static_cast<std::uint32_t>(picture.height), picture.pixels.data(),
                   3 * static_cast<std::size_t>(picture.width)});
}

Bytes Stream(const Bytes& file) {
    return Bytes(file.begin() + 4, file.end());
}

// The file must paint the picture and nothing else: every canvas byte outside it stays 0.
// One canvas for all the calls (thousands of pictures), kept zero between them.
void ExpectPaintsExactly(const Bytes& file, const Picture& picture) {
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(file[0] | (file[1] << 8), picture.width);
    EXPECT_EQ(file[2] | (file[3] << 8), picture.height);
    static const auto canvas = std::make_unique<DecodeCanvas>();
    static const auto zeros = std::make_unique<DecodeCanvas>();
    DecodeMoe(file, *canvas);
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* row = canvas->data() + y * kCanvasRowBytes;
        EXPECT_EQ(std::memcmp(row, picture.At(0, y), rowBytes), 0) << "row " << y;
        std::memset(row, 0, rowBytes);
    }
    EXPECT_EQ(std::memcmp(canvas->data(), zeros->data(), kCanvasBytes), 0)
        << "bytes written outside the picture";
    canvas->fill(0);
}

// Pixels as the reading-order sequence of the picture.
struct Pixels {
    const Picture& picture;
    std::size_t Count() const { return picture.pixels.size() / 3; }
    bool Same(std::size_t a, std::size_t b) const {
        return std::memcmp(&picture.pixels[3 * a], &picture.pixels[3 * b], 3) == 0;
    }
    void Append(std::size_t first, std::size_t n, Bytes& to) const {
        to.insert(to.end(), picture.pixels.begin() + 3 * first,
                  picture.pixels.begin() + 3 * (first + n));
    }
};

// Codes of a stream by their control bytes, with the pixels they start at.
struct Code {
    std::size_t first;
    std::uint8_t control;
};

Bytes Write(const Pixels& pixels, const std::vector<Code>& codes) {
    Bytes stream;
    for (const Code& code : codes) {
        stream.push_back(code.control);
        pixels.Append(code.first, code.control <= 0x80 ? 1 : code.control - 0x80u, stream);
    }
    return stream;
}

std::size_t SizeOf(const std::vector<Code>& codes) {
    std::size_t bytes = 0;
    for (const Code& code : codes) {
        bytes += code.control <= 0x80 ? 4 : 1 + 3 * (code.control - 0x80u);
    }
    return bytes;
}

// The tie rule as an order of codes: a run before a copy, a longer run before a shorter
// one, a shorter copy before a longer one.
int Rank(std::uint8_t control) {
    return control <= 0x80 ? 1000 + control : 500 - control;
}

// Whether `a` comes before `b` by the tie rule, reading both from their last codes back.
bool Preferred(const std::vector<Code>& a, const std::vector<Code>& b) {
    return std::lexicographical_compare(
        b.rbegin(), b.rend(), a.rbegin(), a.rend(),
        [](const Code& x, const Code& y) { return Rank(x.control) < Rank(y.control); });
}

// Every valid stream of the pixels: each cut into runs of equal pixels (1..128) and copies
// (1..127); keeps the shortest, and of those the one the tie rule prefers.
class ExhaustiveSearch {
  public:
    explicit ExhaustiveSearch(const Pixels& pixels) : pixels_(pixels) { Visit(0); }
    const std::vector<Code>& Best() const { return best_; }
    std::size_t Streams() const { return streams_; }

  private:
    void Visit(std::size_t at) {
        const std::size_t count = pixels_.Count();
        if (at == count) {
            ++streams_;
            const std::size_t bytes = SizeOf(codes_);
            if (best_.empty() || bytes < bestBytes_ ||
                (bytes == bestBytes_ && Preferred(codes_, best_))) {
                best_ = codes_;
                bestBytes_ = bytes;
            }
            return;
        }
        for (std::size_t n = 1; n <= 127 && at + n <= count; ++n) {
            codes_.push_back({at, static_cast<std::uint8_t>(0x80 + n)});
            Visit(at + n);
            codes_.pop_back();
        }
        for (std::size_t n = 1; n <= 128 && at + n <= count && pixels_.Same(at, at + n - 1); ++n) {
            codes_.push_back({at, static_cast<std::uint8_t>(n)});
            Visit(at + n);
            codes_.pop_back();
        }
    }

    const Pixels& pixels_;
    std::vector<Code> codes_, best_;
    std::size_t bestBytes_ = 0;
    std::size_t streams_ = 0;
};

// Colours that differ in one byte each, black among them: a comparison of fewer than all
// three bytes, or one that mistakes the zeros of a fresh buffer for a pixel, shows.
const std::uint8_t kColours[3][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}};

// Every picture of 1 to `longest` pixels over `colours` colours, each coded in every
// possible way: the encoder's file must be the shortest, and among the shortest the one
// the tie rule names, byte for byte.
void ExpectShortestOfEveryStream(int colours, int longest) {
    std::size_t pictures = 0;
    for (int count = 1; count <= longest; ++count) {
        std::vector<int> divisors;
        for (int w = 1; w <= count; ++w) {
            if (count % w == 0) {
                divisors.push_back(w);
            }
        }
        std::vector<int> index(count, 0);
        for (bool more = true; more; ++pictures) {
            // The rows change from picture to picture: the stream must not care.
            const int width = divisors[pictures % divisors.size()];
            Picture picture{width, count / width, Bytes(3 * static_cast<std::size_t>(count))};
            for (int i = 0; i < count; ++i) {
                std::memcpy(&picture.pixels[3 * i], kColours[index[i]], 3);
            }
            const Bytes file = Encode(picture);
            const Pixels pixels{picture};
            const ExhaustiveSearch search(pixels);
            std::string name;
            for (int i : index) {
                name += static_cast<char>('a' + i);
            }
            ASSERT_EQ(Stream(file), Write(pixels, search.Best()))
                << name << " in rows of " << width << ", " << search.Streams() << " streams";
            ExpectPaintsExactly(file, picture);
            // The next picture: count up in base `colours`.
            more = false;
            for (int i = count - 1; i >= 0 && !more; --i) {
                more = ++index[i] < colours;
                if (!more) {
                    index[i] = 0;
                }
            }
        }
    }
    EXPECT_GT(pictures, 0u);
}

TEST(EncodeMoe, TwoColourPicturesGetTheShortestOfEveryStream) {
    ExpectShortestOfEveryStream(2, 10);
}

TEST(EncodeMoe, ThreeColourPicturesGetTheShortestOfEveryStream) {
    ExpectShortestOfEveryStream(3, 8);
}

// The shortest stream by the plain recurrence over the last code (every run and copy
// length that can end each prefix), then read back by the tie rule. Quadratic in the code
// lengths, so it reaches where the exhaustive search cannot: the 127 and 128 limits.
Bytes ShortestByRecurrence(const Pixels& pixels) {
    const std::size_t count = pixels.Count();
    std::vector<std::size_t> best(count + 1, SIZE_MAX), equal(count + 1, 0);
    best[0] = 0;
    for (std::size_t i = 1; i <= count; ++i) {
        equal[i] = i >= 2 && pixels.Same(i - 1, i - 2) ? equal[i - 1] + 1 : 1;
        for (std::size_t n = 1; n <= std::min<std::size_t>(128, equal[i]); ++n)
            best[i] = std::min(best[i], best[i - n] + 4);
        for (std::size_t n = 1; n <= std::min<std::size_t>(127, i); ++n)
            best[i] = std::min(best[i], best[i - n] + 1 + 3 * n);
    }
    std::vector<Code> codes;
    for (std::size_t i = count; i > 0;) {
        std::size_t n = std::min<std::size_t>(128, equal[i]);
        while (n > 0 && best[i - n] + 4 != best[i])
            --n;
        if (n > 0) {
            codes.push_back({i - n, static_cast<std::uint8_t>(n)});
        } else {
            n = 1;
            while (best[i - n] + 1 + 3 * n != best[i])
                ++n;
            codes.push_back({i - n, static_cast<std::uint8_t>(0x80 + n)});
        }
        i -= n;
    }
    std::reverse(codes.begin(), codes.end());
    return Write(pixels, codes);
}

// Random pictures of stretches short and long (up to 400 equal pixels, across row ends)
// over a few colours, and stretches at and around multiples of the longest run after
// copies, so runs and copies meet at and around their longest lengths.
TEST(EncodeMoe, RandomPicturesGetTheShortestStream) {
    std::mt19937 random(22);
    for (int round = 0; round < 300; ++round) {
        const int width = 1 + static_cast<int>(random() % 640);
        const int height = 1 + static_cast<int>(random() % 8);
        Picture picture{width, height, Bytes(3 * static_cast<std::size_t>(width * height))};
        const unsigned longest = (round % 4 == 0) ? 3 : (round % 4 == 1) ? 40 : 400;
        const std::size_t edges[] = {1, 1, 1, 2, 127, 128, 129, 130, 255, 256, 257};
        for (std::size_t i = 0; i < picture.pixels.size() / 3;) {
            const std::size_t wanted =
                round % 4 == 3 ? edges[random() % std::size(edges)] : 1 + random() % longest;
            const std::size_t n = std::min<std::size_t>(wanted, picture.pixels.size() / 3 - i);
            const auto& colour = kColours[random() % 3];
            for (std::size_t k = 0; k < n; ++k, ++i) {
                std::memcpy(&picture.pixels[3 * i], colour, 3);
            }
        }
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ", round " +
                     std::to_string(round));
        const Bytes file = Encode(picture);
        ASSERT_EQ(Stream(file), ShortestByRecurrence(Pixels{picture}));
        ExpectPaintsExactly(file, picture);
    }
}

// Full-size pictures of every kind the benchmarks use, and the smallest and the thinnest:
// the same pixels back, never more bytes than the greedy encoder's.
TEST(EncodeMoe, BenchmarkPicturesRoundTripNoLongerThanGreedy) {
    std::mt19937 random(23);
    const std::pair<int, int> sizes[] = {{640, 480}, {1, 1}, {640, 1}, {1, 480}, {64, 48}};
    for (const auto& [width, height] : sizes) {
        for (auto texture : {moetest::Texture::Runs, moetest::Texture::Noise,
                             moetest::Texture::Mixed, moetest::Texture::Speckled}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " texture " +
                         std::to_string(static_cast<int>(texture)));
            const Picture picture = moetest::MakePicture(width, height, texture, random);
            const Bytes file = Encode(picture);
            ExpectPaintsExactly(file, picture);
            EXPECT_LE(file.size(), moetest::EncodeMoe(picture).size());
        }
    }
}

// The picture of a canvas's top-left width × height pixels.
Picture FromCanvas(const DecodeCanvas& canvas, int width, int height) {
    Picture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = canvas.data() + y * kCanvasRowBytes;
        picture.pixels.insert(picture.pixels.end(), row, row + 3 * width);
    }
    return picture;
}

// The decoder's own edge cases whose header fits the canvas: what each paints in the
// picture comes back exactly, and nothing around it.
TEST(EncodeMoe, DecoderEdgeCasesRoundTrip) {
    int tried = 0;
    for (const decodecases::DecodeCase& test : decodecases::Cases()) {
        if (test.file.size() < 4 || !MoeHeader::Read(test.file.data()).FitsCanvas()) {
            continue;
        }
        SCOPED_TRACE(test.name);
        const MoeHeader header = MoeHeader::Read(test.file.data());
        auto canvas = std::make_unique<DecodeCanvas>();
        DecodeMoe(test.file, *canvas);
        ExpectPaintsExactly(Encode(FromCanvas(*canvas, header.width, header.height)),
                            FromCanvas(*canvas, header.width, header.height));
        ++tried;
    }
    EXPECT_GT(tried, 10);
}

// Random streams that fill their picture exactly, zero-length runs and codes of every
// length among them: re-encoding what they paint is never longer and paints the same.
TEST(EncodeMoe, ReEncodedRandomStreamsAreNeverLonger) {
    std::mt19937 random(24);
    for (int round = 0; round < 300; ++round) {
        const int width = 1 + static_cast<int>(random() % (round % 2 ? 640 : 20));
        const int height = 1 + static_cast<int>(random() % (round % 2 ? 40 : 5));
        Bytes stream;
        for (std::size_t left = static_cast<std::size_t>(width) * height; left > 0;) {
            const unsigned kind = random() % 4;
            const bool copy = kind == 0;
            const unsigned longest = copy ? 127 : 128;
            const unsigned n =
                kind == 3
                    ? 0
                    : 1 + static_cast<unsigned>(random() % std::min<std::size_t>(longest, left));
            stream.push_back(static_cast<std::uint8_t>(copy ? 0x80 + n : n));
            // Pixels from a few colours, so the copies hold stretches a run could take.
            for (unsigned p = 0; p < (copy ? n : 1); ++p) {
                const auto& colour = kColours[random() % 3];
                stream.insert(stream.end(), colour, colour + 3);
            }
            left -= n;
        }
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ", round " +
                     std::to_string(round));
        const Bytes file = moetest::MoeFile(static_cast<std::uint16_t>(width),
                                            static_cast<std::uint16_t>(height), stream);
        auto canvas = std::make_unique<DecodeCanvas>();
        DecodeMoe(file, *canvas);
        const Picture picture = FromCanvas(*canvas, width, height);
        const Bytes again = Encode(picture);
        EXPECT_LE(again.size(), file.size());
        ExpectPaintsExactly(again, picture);
    }
}

// Rows further apart than their pixels (padded, as toolkits keep images): the padding is
// never taken for pixels.
TEST(EncodeMoe, ReadsRowsByTheirStride) {
    std::mt19937 random(25);
    const Picture picture = moetest::MakePicture(37, 9, moetest::Texture::Mixed, random);
    const std::size_t stride = 3 * 37 + 5;
    Bytes padded(stride * 9, 0xEE);
    for (int y = 0; y < 9; ++y) {
        std::memcpy(&padded[y * stride], picture.At(0, y), 3 * 37);
    }
    EXPECT_EQ(Encode({37, 9, padded.data(), stride}), Encode(picture));
}

TEST(EncodeMoe, RefusesPicturesOutsideTheCanvas) {
    const Bytes pixels(3 * 641 * 2, 0x40);
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
        {0, 1}, {1, 0}, {641, 1}, {1, 481}, {65536 + 1, 1}, {1, 65536 + 1}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Bytes file;
        EXPECT_EQ(EncodeMoe({width, height, pixels.data(), 3 * 641}, file).status,
                  ConvertStatus::NotAPicture);
        EXPECT_TRUE(file.empty());
    }
}

}  // namespace
