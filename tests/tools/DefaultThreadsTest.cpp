// SPDX-License-Identifier: MIT
#include "tools/DefaultThreads.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
namespace fs = std::filesystem;

struct Input {
    std::string name;
    int width, height;
};

// As the command line gives them: UTF-8 text.
using Paths = std::vector<std::string>;

Paths Write(const fs::path& folder, const std::vector<Input>& inputs) {
    Paths paths;
    for (const Input& input : inputs) {
        paths.push_back(PathText(folder / input.name));
        WriteBytes(PathFromText(paths.back()),
                   MoeFile(static_cast<std::uint16_t>(input.width),
                           static_cast<std::uint16_t>(input.height), {}));
    }
    return paths;
}

// Twelve threads for small pictures, one more for every 24 KiB of BMP a file makes, never more
// than one per core.
TEST(DefaultThreadsTest, GrowsWithThePicturesUpToOnePerCore) {
    struct Case {
        int width, height;
        unsigned cores, threads;
    } cases[] = {
        {64, 48, 15, 12},    // 9,270-byte BMPs
        {64, 48, 2, 2},      //
        {160, 120, 64, 14},  // 57,654
        {320, 240, 64, 21},  // 230,454
        {640, 480, 15, 15},  // 921,654
        {640, 480, 64, 49},  //
        {1, 1, 1, 1},        //
    };
    for (const Case& c : cases) {
        const TempDir dir;
        EXPECT_EQ(DefaultThreads(Write(dir.Path(), {{"a.moe", c.width, c.height}}), c.cores),
                  c.threads)
            << c.width << " x " << c.height << " on " << c.cores << " cores";
    }
}

// The first eight inputs with a header that fits the canvas are averaged; the rest, and what
// has no such header, are not looked at. A folder counts with the MOE files directly in it.
TEST(DefaultThreadsTest, JudgesByTheFirstReadableHeaders) {
    const TempDir dir;
    Paths inputs = Write(dir.Path(), {{"wide.moe", 641, 480}, {"big1.moe", 640, 480}});
    fs::create_directory(dir / "folder.moe");
#ifndef _WIN32  // Windows has no FIFOs in folders: the name stays missing there
    ASSERT_EQ(::mkfifo((dir / "pipe.moe").c_str(), 0600), 0);  // must not block
#endif
    WriteBytes(dir / "short.moe", {0x40, 0x00});
    for (const char* name : {"missing.moe", "folder.moe", "pipe.moe", "short.moe"}) {
        inputs.push_back(PathText(dir / name));
    }
    for (const std::string& small : Write(dir.Path(), {{"s1.moe", 64, 48},
                                                       {"s2.moe", 64, 48},
                                                       {"s3.moe", 64, 48},
                                                       {"s4.moe", 64, 48},
                                                       {"s5.moe", 64, 48},
                                                       {"s6.moe", 64, 48},
                                                       {"s7.moe", 64, 48},
                                                       {"big2.moe", 640, 480}})) {
        inputs.push_back(small);
    }
    // (921,654 + 7 × 9,270) / 8 bytes a file: 12 + 5 threads. Counting the picture too wide
    // for the canvas, or the ninth, would give more.
    EXPECT_EQ(DefaultThreads(inputs, 64), 17u);

    const TempDir tree;
    fs::create_directory(tree / "small");
    // Neither the text file nor the hidden one is a MOE file: counted, they would give more.
    Write(
        tree / "small",
        {{"a.MOE", 64, 48}, {"b.moe", 64, 48}, {"notes.txt", 640, 480}, {".hidden.moe", 640, 480}});
    fs::create_directory(tree / "small" / "sub");
    Write(tree / "small" / "sub", {{"big.moe", 640, 480}});
    EXPECT_EQ(DefaultThreads({PathText(tree / "small")}, 64), 12u);

    // Nothing to judge by: one per core.
    EXPECT_EQ(DefaultThreads({PathText(dir / "missing.moe")}, 15), 15u);
    EXPECT_EQ(DefaultThreads({}, 2), 2u);
}

}  // namespace
