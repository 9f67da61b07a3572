// SPDX-License-Identifier: MIT
// Outputs never replace inputs, however the two are named: links, hard links and bind
// mounts make one file of two names, which is what counts.
#include <gtest/gtest.h>

#include <random>

#include "RunMoe2Bmp.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
namespace fs = std::filesystem;
using Args = std::vector<std::string>;

class IdentityTest : public ::testing::Test {
  protected:
    void WritePicture(const std::string& name) { WriteNoiseMoe(dir / name, 4, 3, random); }

    std::mt19937 random{19};
    TempDir dir;
};

constexpr const char* kRefused = ": the output file would replace one of the input files\n";

// The picture e/p.bmp holds MOE data (a user's mistake, or a hostile tree) and d/p.moe is
// a second name of it; its output e/p.bmp is that very file.
TEST_F(IdentityTest, ASecondNameOfAnOutputIsAnInputThatStaysAsItIs) {
    struct Case {
        const char* what;
        std::function<void(std::error_code&)> make;
    };
    const Case cases[] = {
        {"a hard link",
         [&](std::error_code& error) {
             fs::create_hard_link(dir / "e/p.bmp", dir / "d/p.moe", error);
         }},
        {"a link",
         [&](std::error_code& error) { fs::create_symlink("../e/p.bmp", dir / "d/p.moe", error); }},
    };
    for (const Case& c : cases) {
        for (const Args& args : {Args{"-o", "e", "d/p.moe"}, Args{"-r", "-o", "e", "d"}}) {
            SCOPED_TRACE(std::string(c.what) + ", " + ::testing::PrintToString(args));
            fs::remove_all(dir / "d");
            fs::remove_all(dir / "e");
            WritePicture("e/p.bmp");
            fs::create_directory(dir / "d");
            if (std::error_code error; c.make(error), error) {
                GTEST_SKIP() << c.what << " cannot be made here: " << error.message();
            }
            const Bytes input = ReadBytes(dir / "e/p.bmp");
            const Moe2BmpRun run = RunMoe2Bmp(args, dir.Path());
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, std::string("moe2bmp: d/p.moe") + kRefused);
            EXPECT_TRUE(ReadBytes(dir / "e/p.bmp") == input);
            EXPECT_EQ(NamesIn(dir / "e"), std::vector<std::string>{"p.bmp"});
        }
    }
}

// A list names the input by one path and the output folder is the input's folder by
// another: a bind mount, which no resolving of the path shows.
TEST_F(IdentityTest, AnOutputFolderThatIsABindMountOfAnInputsFolderReplacesNothing) {
    WritePicture("in/p.bmp");
    WritePicture("in/q.moe");
    fs::create_directory(dir / "out");
    const Bytes input = ReadBytes(dir / "in/p.bmp");
    const fs::path in = dir / "in";
    const fs::path out = dir / "out";
    const Moe2BmpRun run = RunMoe2Bmp({"-o", "out", "in/p.bmp", "in/q.moe"}, dir.Path(),
                                      Stderr::File, BindMount(in, out));
    if (run.status == kNoBindMount) {
        GTEST_SKIP() << kNoBindMountHere;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("moe2bmp: in/p.bmp") + kRefused);
    EXPECT_TRUE(ReadBytes(dir / "in/p.bmp") == input);
    EXPECT_EQ(NamesIn(dir / "in"), (std::vector<std::string>{"p.bmp", "q.bmp", "q.moe"}));
}

}  // namespace
