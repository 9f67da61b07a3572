// SPDX-License-Identifier: MIT
// moe2bmp.exe on what only Windows has: its read-only attribute, names that differ only in
// letter case, '\' separators, reserved names, trailing dots and spaces, paths of more than
// 260 characters, and names beyond the ANSI code page on the command line and in messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <random>
#include <string>

#include "RunMoe2Bmp.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// A path as Windows takes it whatever its length.
fs::path Long(const fs::path& path) {
    return fs::path(L"\\\\?\\" + fs::absolute(path).make_preferred().wstring());
}

class Moe2BmpWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::mt19937 random(23);
        WriteBytes(dir / "a.moe", EncodeMoe(MakePicture(7, 5, Texture::Mixed, random)));
        bmp = ReferenceBmp(dir / "a.moe", reference.Path());
    }
    void TearDown() override {
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
    }

    TempDir dir;
    TempDir reference;
    Bytes bmp;
};

// Each case: a command line in the test's folder, what it must say, and what must stand
// there afterwards (besides a.moe), checked by `check`.
TEST_F(Moe2BmpWindowsTest, NamesAreTakenAsWindowsTakesThem) {
    fs::create_directory(dir / "sub");
    WriteBytes(dir / "sub/b.moe", ReadBytes(dir / "a.moe"));
    const std::string deep = std::string(120, 'f') + "/" + std::string(150, 'g');
    ASSERT_GT(PathText(fs::absolute(dir / deep)).size(), 260u);
    fs::create_directories(Long(dir / deep));
    const struct {
        const char* what;
        Args args;
        int status;
        std::string out;
        std::string err;
        std::vector<std::string> written;  // UTF-8 paths from the test's folder
    } cases[] = {
        {"'\\' separates folders as '/' does",
         {"-v", "-o", "sub", "sub\\b.moe"},
         0,
         "sub\\b.moe -> sub/b.bmp\n1 converted, 0 failed, 0 left alone\n",
         "",
         {"sub/b.bmp"}},
        {"a folder given with '\\' is walked",
         {"-v", "-r", "sub\\"},
         0,
         "sub\\b.moe -> sub\\b.bmp\n1 converted, 0 failed, 0 left alone\n",
         "",
         {"sub/b.bmp"}},
        {"a name beyond the ANSI code page, both ways",
         {"-v", "--output-file=名前 ①.bmp", "a.moe"},
         0,
         "a.moe -> 名前 ①.bmp\n1 converted, 0 failed, 0 left alone\n",
         "",
         {"名前 ①.bmp"}},
        {"trailing dots and spaces are not part of a name",
         {"--output-file=out.bmp. ", "a.moe. ."},
         0,
         "",
         "",
         {"out.bmp"}},
        {"NUL.moe is a device, not a file",
         {"NUL.moe"},
         1,
         "",
         "moe2bmp: NUL.moe: not a regular file\n",
         {}},
        {"a path of more than 260 characters", {"-o", deep, "a.moe"}, 0, "", "", {deep + "/a.bmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Moe2BmpRun run = RunMoe2Bmp(c.args, dir.Path());
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        for (const std::string& written : c.written) {
            EXPECT_TRUE(ReadBytes(Long(dir / written)) == bmp) << written;
            fs::remove(Long(dir / written));
        }
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.moe", std::string(120, 'f'), "sub"}));
        EXPECT_EQ(NamesIn(dir / "sub"), std::vector<std::string>{"b.moe"});
    }
    fs::remove(Long(dir / deep));
    fs::remove(Long(dir / std::string(120, 'f')));
}

// A device as the output: nothing is written to it, the batch says why and goes on.
TEST_F(Moe2BmpWindowsTest, AReservedNameAsTheOutputTakesNothing) {
    for (const char* device : {"AUX.bmp", "con.bmp", "COM1.bmp"}) {
        SCOPED_TRACE(device);
        const Moe2BmpRun run = RunMoe2Bmp({"--output-file", device, "a.moe"}, dir.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.starts_with("moe2bmp: a.moe: cannot create the output file: "))
            << run.err;
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.moe"});
    }
}

// The read-only attribute is the user's protection of a file: left as it is, told, and the
// batch goes on with the next file.
TEST_F(Moe2BmpWindowsTest, AReadOnlyTargetIsLeftAsItIs) {
    WriteBytes(dir / "b.moe", ReadBytes(dir / "a.moe"));
    const Bytes old(300, 0x33);
    WriteBytes(dir / "a.bmp", old);
    ASSERT_NE(SetFileAttributesW((dir / "a.bmp").c_str(), FILE_ATTRIBUTE_READONLY), 0);
    const Moe2BmpRun run = RunMoe2Bmp({"a.moe", "b.moe"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "moe2bmp: a.moe: the existing file is read-only\n");
    EXPECT_EQ(ReadBytes(dir / "a.bmp"), old);
    EXPECT_TRUE(GetFileAttributesW((dir / "a.bmp").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(ReadBytes(dir / "b.bmp") == bmp);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.bmp", "a.moe", "b.bmp", "b.moe"}));
}

// Names in other letters are one file on Windows: an output of the input's name in other
// letters is the input, which is kept; two outputs so named are one, the later file's.
TEST_F(Moe2BmpWindowsTest, NamesDifferingOnlyInCaseAreOneFile) {
    WriteBytes(dir / "pic.bmp", ReadBytes(dir / "a.moe"));  // MOE data under a BMP name
    const Bytes input = ReadBytes(dir / "pic.bmp");
    Moe2BmpRun run = RunMoe2Bmp({"--output-file=PIC.BMP", "pic.bmp"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "moe2bmp: pic.bmp: the output file would replace one of the input files\n");
    EXPECT_EQ(ReadBytes(dir / "pic.bmp"), input);

    fs::create_directories(dir / "d");
    fs::create_directories(dir / "e");
    fs::create_directories(dir / "out");
    WriteBytes(dir / "d/x.moe", ReadBytes(dir / "a.moe"));
    WriteBytes(dir / "e/X.MOE", ReadBytes(dir / "a.moe"));
    run = RunMoe2Bmp({"-o", "out", "d/x.moe", "e/X.MOE"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "moe2bmp: d/x.moe: its output out/x.bmp was replaced by e/X.MOE\n");
    EXPECT_EQ(NamesIn(dir / "out").size(), 1u);
}

}  // namespace
