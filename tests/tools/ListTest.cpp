// SPDX-License-Identifier: MIT
// --files-from lists that are not what they seem: NUL-ended names read as lines, lines
// longer than any path, a line of a size that memory must not follow.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <fstream>
#include <random>

#include "RunMoe2Bmp.h"
#include "convert/platform/PathSeparator.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
namespace fs = std::filesystem;

// The longest path the system takes, with its ending NUL.
const std::size_t kPathMax = kLongestPath + 1;

class ListTest : public ::testing::Test {
  protected:
    void WritePicture(const std::string& name) { WriteNoiseMoe(dir / name, 5, 3, random); }
    void WriteList(const std::string& text) {
        WriteBytes(dir / "list", Bytes(text.begin(), text.end()));
    }
    Bytes Converted(const std::string& name) { return ReferenceBmp(dir / name, reference.Path()); }

    std::mt19937 random{16};
    TempDir dir;
    TempDir reference;
};

// `printf '%s\0' data x.moe | moe2bmp --files-from=-`: read as lines, the whole list is one
// name holding NUL bytes, which the system would cut at the first one, "data".
TEST_F(ListTest, ANameHoldingANulByteIsRefusedAndNamesTheOptionForSuchLists) {
    WritePicture("data");
    WritePicture("x.moe");
    WritePicture("y.moe");
    const Bytes data = ReadBytes(dir / "data");
    WriteList(std::string("data\0x.moe\0", 11) + "\ny.moe\n");
    const Moe2BmpRun run = RunMoe2Bmp({"--files-from=list"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "moe2bmp: list: line 1: names cannot hold a NUL byte (a list of names ending in NUL "
              "is read with -0)\n");
    EXPECT_TRUE(ReadBytes(dir / "data") == data);
    EXPECT_FALSE(fs::exists(dir / "data.bmp"));
    EXPECT_FALSE(fs::exists(dir / "x.bmp"));
    EXPECT_TRUE(ReadBytes(dir / "y.bmp") == Converted("y.moe"));
}

// Lines too long for any path are refused as such, each once, and the list goes on; the
// longest that a path can be is still a name.
TEST_F(ListTest, LinesLongerThanAnyPathAreRefusedAndTheListGoesOn) {
    WritePicture("a.moe");
    WritePicture("b.moe");
    const std::string longest = "./" + std::string(kPathMax - 1 - 2 - 5, '/') + "a.moe\n";
    ASSERT_EQ(longest.size(), kPathMax);  // kPathMax - 1 bytes and the newline
    const std::string tooLong = std::string(kPathMax, 'x');
    for (const char end : {'\n', '\0'}) {
        SCOPED_TRACE(end == '\0' ? "-0" : "lines");
        std::string list = tooLong + end + longest + tooLong + tooLong + end + "b.moe" + end +
                           std::string(3 * kPathMax, 'y');  // the last line, without its end
        if (end == '\0') {
            list[tooLong.size() + longest.size()] = '\0';
        }
        WriteList(list);
        fs::remove(dir / "a.bmp");
        fs::remove(dir / "b.bmp");
        std::vector<std::string> args = {"--files-from=list"};
        if (end == '\0') {
            args.push_back("-0");
        }
        const Moe2BmpRun run = RunMoe2Bmp(args, dir.Path());
        const std::string kind = end == '\0' ? "name " : "line ";
        const std::string tail = ": longer than the longest name the system takes (" +
                                 std::to_string(kPathMax - 1) + " bytes)\n";
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "moe2bmp: list: " + kind + "1" + tail + "moe2bmp: list: " + kind + "3" +
                               tail + "moe2bmp: list: " + kind + "5" + tail);
        EXPECT_TRUE(ReadBytes(dir / "a.bmp") == Converted("a.moe"));
        EXPECT_TRUE(ReadBytes(dir / "b.bmp") == Converted("b.moe"));
    }
}

// A line of 256 MiB (a file of holes, no newline) within an address space of 64 MiB: the
// list is never held whole.
TEST_F(ListTest, AHugeLineTakesNoMoreMemoryThanALongName) {
#ifdef _WIN32
    GTEST_SKIP() << "the child's address space is limited with setrlimit, which Windows has not";
#else
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer needs the address space this test takes away";
#endif
    WritePicture("a.moe");
    WriteList("a.moe\n");
    fs::resize_file(dir / "list", std::uintmax_t{256} << 20);
    std::ofstream(dir / "list", std::ios::app) << "\na.moe\n";
    const auto limited = [] {
        const rlimit space = {rlim_t{64} << 20, rlim_t{64} << 20};
        ::setrlimit(RLIMIT_AS, &space);
    };
    const Moe2BmpRun run =
        RunMoe2Bmp({"-j", "1", "--files-from=list"}, dir.Path(), Stderr::File, limited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "moe2bmp: list: line 2: longer than the longest name the system takes (" +
                           std::to_string(kPathMax - 1) + " bytes)\n");
    EXPECT_TRUE(ReadBytes(dir / "a.bmp") == Converted("a.moe"));
#endif
}

}  // namespace
