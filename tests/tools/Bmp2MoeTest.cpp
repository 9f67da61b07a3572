// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "support/BmpReference.h"
#include "support/Cat.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace moetest;

// Runs `command` in `folder` through the shell; its exit status, its standard error in `err`.
int RunIn(const fs::path& folder, const std::string& command, std::string* err = nullptr) {
    const std::string line =
        "cd '" + folder.string() + "' && " + command + " 2>'" + (folder / ".err").string() + "'";
    const int status = std::system(line.c_str());
    if (err != nullptr) {
        const Bytes bytes = ReadBytes(folder / ".err");
        err->assign(bytes.begin(), bytes.end());
    }
    fs::remove(folder / ".err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kMoe2Bmp = MOE2BMP_PATH;
const std::string kBmp2Moe = BMP2MOE_PATH;

// moe2bmp, then bmp2moe on its BMP files, then moe2bmp again: the same BMP files, and MOE
// files never longer than the originals (the tests' greedy encoder made them).
TEST(Bmp2Moe, RoundTripGivesTheSameBmpFilesFromNoLongerMoeFiles) {
    TempDir dir;
    std::mt19937 random(41);
    const std::pair<int, int> sizes[] = {{1, 1}, {640, 480}, {37, 5}, {128, 2}, {1, 480}};
    fs::create_directories(dir / "moe");
    int n = 0;
    for (const auto& [w, h] : sizes) {
        for (auto texture : {Texture::Runs, Texture::Noise, Texture::Mixed, Texture::Flat}) {
            WriteBytes(dir / "moe" / Cat("p", n++, ".moe"),
                       EncodeMoe(MakePicture(w, h, texture, random)));
        }
    }
    ASSERT_EQ(RunIn(dir.Path(), kMoe2Bmp + " -o bmp -r moe"), 0);
    ASSERT_EQ(RunIn(dir.Path(), kBmp2Moe + " -o again -r bmp"), 0);
    ASSERT_EQ(RunIn(dir.Path(), kMoe2Bmp + " -o bmp2 -r again"), 0);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(Cat("p", i));
        EXPECT_TRUE(ReadBytes(dir / "bmp" / Cat("p", i, ".bmp")) ==
                    ReadBytes(dir / "bmp2" / Cat("p", i, ".bmp")));
        EXPECT_LE(fs::file_size(dir / "again" / Cat("p", i, ".moe")),
                  fs::file_size(dir / "moe" / Cat("p", i, ".moe")));
    }
}

// The batch rules are moe2bmp's: the name up to its first ".", -n, a failure line per file
// with the reason, exit status 1, and a read-only target left alone.
TEST(Bmp2Moe, NamesRefusesAndReplacesAsMoe2BmpDoes) {
    TempDir dir;
    std::mt19937 random(42);
    WriteBytes(dir / "a.moe", EncodeMoe(MakePicture(9, 4, Texture::Mixed, random)));
    ASSERT_EQ(RunIn(dir.Path(), kMoe2Bmp + " --output-file=title.v2.bmp a.moe"), 0);
    WriteBytes(dir / "odd.bmp", Bytes{'B', 'M', 1, 2, 3});
    std::string err;
    EXPECT_EQ(RunIn(dir.Path(), kBmp2Moe + " title.v2.bmp odd.bmp", &err), 1);
    EXPECT_TRUE(fs::exists(dir / "title.moe"));
    EXPECT_EQ(err, "bmp2moe: odd.bmp: the picture file is damaged or cut short\n");
    EXPECT_FALSE(fs::exists(dir / "odd.moe"));

    // -n leaves it alone; a read-only target is left as it is.
    const Bytes before = ReadBytes(dir / "title.moe");
    WriteBytes(dir / "title.moe", {1, 2, 3});
    EXPECT_EQ(RunIn(dir.Path(), kBmp2Moe + " -n title.v2.bmp"), 0);
    EXPECT_TRUE(ReadBytes(dir / "title.moe") == (Bytes{1, 2, 3}));
    ::chmod((dir / "title.moe").c_str(), 0444);
    if (::geteuid() != 0) {
        EXPECT_EQ(RunIn(dir.Path(), kBmp2Moe + " title.v2.bmp", &err), 1);
        EXPECT_EQ(err, "bmp2moe: title.v2.bmp: the existing file is read-only\n");
        EXPECT_TRUE(ReadBytes(dir / "title.moe") == (Bytes{1, 2, 3}));
    }
    ::chmod((dir / "title.moe").c_str(), 0640);
    EXPECT_EQ(RunIn(dir.Path(), kBmp2Moe + " title.v2.bmp"), 0);
    EXPECT_TRUE(ReadBytes(dir / "title.moe") == before);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "title.moe").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);  // the replaced file's permission bits kept

    EXPECT_EQ(RunIn(dir.Path(), kBmp2Moe + " -f png title.v2.bmp"), 2);
}

// A FILE of "-" is standard input, --stdout (or -o -) standard output, as with moe2bmp: the
// same bytes as the file conversion, whether the picture comes as BMP or PNG, from a file or
// a pipe; a stream that holds no picture fails with its reason and writes nothing.
TEST(Bmp2Moe, ConvertsThroughStandardStreams) {
    TempDir dir;
    std::mt19937 random(43);
    const Picture picture = MakePicture(37, 5, Texture::Mixed, random);
    WriteBytes(dir / "a.bmp", ExpectedBmp(picture));
    WriteBytes(dir / "p.moe", EncodeMoe(picture));
    ASSERT_EQ(RunIn(dir.Path(), kMoe2Bmp + " -f png --stdout p.moe > a.png"), 0);
    ASSERT_EQ(RunIn(dir.Path(), kBmp2Moe + " a.bmp"), 0);
    const Bytes moe = ReadBytes(dir / "a.moe");
    struct Case {
        std::string command;
        std::string written;  // the file the MOE file is in
    };
    const Case cases[] = {
        {kBmp2Moe + " - --stdout < a.bmp > out", "out"},
        {"cat a.bmp | " + kBmp2Moe + " - -o - > out", "out"},
        {kBmp2Moe + " -o - a.bmp > out", "out"},
        {kBmp2Moe + " --output-file=x.moe - < a.bmp", "x.moe"},
        {"cat a.png | " + kBmp2Moe + " --output-file x.moe -", "x.moe"},
        {kBmp2Moe + " --stdout a.png > out", "out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::string err;
        EXPECT_EQ(RunIn(dir.Path(), c.command, &err), 0);
        EXPECT_EQ(err, "");
        EXPECT_TRUE(ReadBytes(dir / c.written) == moe);
        fs::remove(dir / c.written);
    }

    WriteBytes(dir / "empty", {});
    const std::pair<std::string, std::string> failures[] = {
        {"printf xx | " + kBmp2Moe + " - --stdout", "neither a BMP nor a PNG file"},
        {"head -c 60 a.bmp | " + kBmp2Moe + " - --stdout",
         "the picture file is damaged or cut short"},
        {kBmp2Moe + " --stdout - < empty", "the file is empty"},
    };
    for (const auto& [command, reason] : failures) {
        SCOPED_TRACE(command);
        std::string err;
        EXPECT_EQ(RunIn(dir.Path(), command + " > out", &err), 1);
        EXPECT_EQ(err, "bmp2moe: -: " + reason + "\n");
        EXPECT_EQ(fs::file_size(dir / "out"), 0u);
    }
    fs::remove(dir / "out");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.bmp", "a.moe", "a.png", "empty", "p.moe"}));

    // A terminal as standard output would be filled with binary.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    std::string err;
    EXPECT_EQ(RunIn(dir.Path(), kBmp2Moe + " --stdout a.bmp > " + ::ptsname(terminal), &err), 2);
    ::close(terminal);
    EXPECT_EQ(err,
              "bmp2moe: standard output is a terminal; redirect it, or use --output-file\n"
              "Usage: bmp2moe [OPTION]... FILE...\nTry 'bmp2moe --help' for more information.\n");
}

}  // namespace
