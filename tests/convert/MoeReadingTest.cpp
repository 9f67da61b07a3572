// SPDX-License-Identifier: MIT
// Reading a MOE file from disk: a canvas used before read as a fresh one, holes of sparse files
// passed over unread (by conversions and viewers alike) yet decoded as the zeros they read as,
// and a viewer's stop after padding that adds no pixel.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "convert/ConvertFile.h"
#include "convert/MoeFile.h"
#include "convert/MoePicture.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
namespace fs = std::filesystem;

#ifndef _WIN32
// Bytes this process has read through read(2) and its kin so far.
std::uint64_t BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}
#endif

// Writes the pieces of `parts` at their offsets and makes the file `size` bytes long; what
// lies between is never written, a hole where the file system has them.
void WriteSparse(const fs::path& path, const std::vector<std::pair<std::uint64_t, Bytes>>& parts,
                 std::uint64_t size) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (const auto& [at, bytes] : parts) {
            out.seekp(static_cast<std::streamoff>(at));
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        ASSERT_TRUE(out.flush());
    }
    fs::resize_file(path, size);
}

#ifndef _WIN32
bool HasHoles(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    return hole >= 0 && hole < end;
}
#endif

// The file's bytes as reading gives them, holes as zeros, as far as `upTo`.
Bytes Content(const std::vector<std::pair<std::uint64_t, Bytes>>& parts, std::uint64_t upTo) {
    Bytes all(upTo);
    for (const auto& [at, bytes] : parts) {
        for (std::size_t i = 0; i < bytes.size() && at + i < upTo; ++i) {
            all[at + i] = bytes[i];
        }
    }
    return all;
}

// The picture's rows of `canvas`, with the 3 bytes after each.
Bytes PictureRows(const DecodeCanvas& canvas, const MoeHeader& header) {
    Bytes rows;
    const std::size_t bytes = std::min(kCanvasRowBytes, header.width * kPixelBytes + 3);
    for (std::size_t y = 0; y < header.height; ++y) {
        const std::uint8_t* row = canvas.data() + y * kCanvasRowBytes;
        rows.insert(rows.end(), row, row + bytes);
    }
    return rows;
}

Bytes Decoded(const Bytes& file) {
    auto canvas = std::make_unique<DecodeCanvas>();
    DecodeMoe(file, *canvas);
    return PictureRows(*canvas, MoeHeader::Read(file.data()));
}

class MoeReadingTest : public ::testing::Test {
  protected:
    Bytes Read(const MoeReadOptions& options = {}) {
        auto canvas = std::make_unique<DecodeCanvas>();
        std::memset(canvas->data(), 0x5A, canvas->size());  // whatever was there before
        MoeHeader header;
        const ConvertResult result = ReadMoeFile(source, *canvas, header, options);
        EXPECT_TRUE(result.Ok()) << Describe(result);
        return result.Ok() ? PictureRows(*canvas, header) : Bytes{};
    }

    TempDir dir;
    fs::path source = dir / "sparse.moe";
    std::mt19937 random{21};
    // A picture whose codes, cut anywhere, leave a code under way.
    Bytes codes = EncodeMoe(MakePicture(640, 480, Texture::Noise, random));
};

// The canvas is a thread's, kept from file to file: what decoding leaves of a picture's rows
// (the pixels after a file that ends early, the bytes after each row) reads as zeros, not as
// what the last picture left there.
TEST_F(MoeReadingTest, AReusedCanvasShowsNothingOfTheLastPicture) {
    for (const int width : {1, 5, 64, 639, 640}) {
        const Bytes file = EncodeMoe(MakePicture(width, 7, Texture::Mixed, random));
        for (const std::size_t size : {file.size(), file.size() / 2, file.size() / 2 + 1,
                                       kMoeHeaderBytes + 1, kMoeHeaderBytes}) {
            SCOPED_TRACE(std::to_string(width) + " wide, " + std::to_string(size) + " of " +
                         std::to_string(file.size()) + " bytes");
            const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
            WriteBytes(source, cut);
            EXPECT_EQ(Read(), Decoded(cut));
        }
    }
}

// Codes, a hole, more codes: the hole begins at a code boundary or inside a code, and the
// data after it begins at each offset modulo 4 from the hole's zero runs. Each file reads as
// its bytes decode whole, holes read as zeros.
TEST_F(MoeReadingTest, HolesDecodeAsTheZerosTheyReadAs) {
    constexpr std::uint64_t kAfter = 256 * 1024;  // well past one piece and one block
    for (const std::size_t first :
         {std::size_t{4}, std::size_t{4} + 1 + 3 * 100, std::size_t{5000}}) {
        for (std::uint64_t shift = 0; shift < 4; ++shift) {
            SCOPED_TRACE(std::to_string(first) + " bytes, then data at " +
                         std::to_string(kAfter + shift));
            const Bytes head(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(first));
            const Bytes tail(codes.begin() + 20000, codes.end());
            const std::vector<std::pair<std::uint64_t, Bytes>> parts = {{0, head},
                                                                        {kAfter + shift, tail}};
            const std::uint64_t size = kAfter + shift + tail.size() + 3 * 1024 * 1024;
            WriteSparse(source, parts, size);
            const Bytes expected = Decoded(Content(parts, size));
            EXPECT_EQ(Read(), expected);
            MoePicture picture;
            ASSERT_TRUE(ReadPicture(source, picture).Ok());
            EXPECT_EQ(PictureRows(*picture.canvas, {640, 480}), expected);
        }
    }
}

// 64 GiB of holes after the header and the start of a picture (cut inside a code), and
// again with data in the middle: passed over, they are not read by a conversion (to a BMP
// as a run or moe2bmp writes it), and a viewer stops at the first hole of 1 MiB or more.
TEST_F(MoeReadingTest, HolesAreNotRead) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows tells no holes without NTFS's own control call: they are read as "
                    "the zeros they are (HolesDecodeAsTheZerosTheyReadAs)";
#else
    constexpr std::uint64_t kSize = std::uint64_t{64} << 30;
    const Bytes head(codes.begin(), codes.begin() + 3001);
    const Bytes middle(codes.begin() + 40000, codes.begin() + 90000);
    for (const bool withMiddle : {false, true}) {
        SCOPED_TRACE(withMiddle ? "data in the middle" : "a hole to the end");
        std::vector<std::pair<std::uint64_t, Bytes>> parts = {{0, head}};
        if (withMiddle) {
            parts.emplace_back(kSize / 2, middle);
        }
        WriteSparse(source, parts, kSize);
        if (!HasHoles(source)) {
            GTEST_SKIP() << "this file system keeps no holes";
        }
        // The picture: the head, zeros completing its last code, and, where there is one,
        // the middle's codes from the first code boundary that the zeros leave.
        Bytes bytes = Content(parts, 3001 + 1000);
        if (withMiddle) {
            const std::uint64_t zeroRuns = (kSize / 2 - bytes.size()) % 4;
            bytes.resize(bytes.size() + zeroRuns);
            bytes.insert(bytes.end(), middle.begin(), middle.end());
        }
        const std::uint64_t before = BytesReadSoFar();
        EXPECT_EQ(Read(), Decoded(bytes));
        ASSERT_EQ(ConvertFile(source, dir / "sparse.bmp").status, ConvertStatus::Ok);
        MoePicture picture;
        ASSERT_TRUE(ReadPicture(source, picture).Ok());
        EXPECT_EQ(PictureRows(*picture.canvas, {640, 480}), Decoded(Content(parts, 3001 + 1000)))
            << "a hole of 32 GiB adds no pixel: the viewer stops there";
        EXPECT_LT(BytesReadSoFar() - before, 2u << 20);
        // The BMP is that of the bytes as they read, holes as zeros.
        WriteBytes(dir / "plain.moe", bytes);
        ASSERT_EQ(ConvertFile(dir / "plain.moe", dir / "plain.bmp").status, ConvertStatus::Ok);
        EXPECT_EQ(ReadBytes(dir / "sparse.bmp"), ReadBytes(dir / "plain.bmp"));
    }
#endif
}

// Padding that is data, not a hole: a viewer gives up after kViewerIdleBytes of zero runs
// and shows the picture as far as it came; a conversion reads on to the codes after them.
TEST_F(MoeReadingTest, ViewersStopAfterPaddingThatAddsNoPixel) {
    // The codes up to a code boundary, so that those after the padding decode as without it.
    std::size_t boundary = kMoeHeaderBytes;
    while (boundary < 30000) {
        boundary += codes[boundary] > 0x80 ? 1 + 3 * (codes[boundary] - 0x80) : 4;
    }
    const Bytes head(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(boundary));
    Bytes file = head;
    file.resize(head.size() + 8 * kViewerIdleBytes);
    file.insert(file.end(), codes.begin() + static_cast<std::ptrdiff_t>(boundary), codes.end());
    WriteBytes(source, file);
    EXPECT_EQ(Read(), Decoded(codes));

#ifndef _WIN32
    const std::uint64_t before = BytesReadSoFar();
#endif
    MoePicture picture;
    ASSERT_TRUE(ReadPicture(source, picture).Ok());
    EXPECT_EQ(PictureRows(*picture.canvas, {640, 480}), Decoded(head));
    // The bytes read are counted where the system counts them (/proc/self/io).
#ifndef _WIN32
    EXPECT_LT(BytesReadSoFar() - before, head.size() + kViewerIdleBytes + 2 * kMoePieceBytes);
#endif
}

}  // namespace
