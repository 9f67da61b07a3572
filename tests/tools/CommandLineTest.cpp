// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "RunMoe2Bmp.h"
#include "convert/platform/ErrorText.h"
#include "support/MoeEncoder.h"
#include "support/SystemErrors.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
using Args = std::vector<std::string>;

// Runs moe2bmp as a child process on command lines that break the usage rules, ask for help or
// version text, or spell options in various ways, and compares exit status, both output streams
// and the folder's contents. Each test gets a fresh fixture, so SetUp lays out a new temporary
// folder for it. The cases inside one test share that folder, so each loop relies on its earlier
// cases having left the folder as SetUp made it. Cases that should convert nothing check this
// against the list of names, while the loop over spellings deletes its output first.
class CommandLineTest : public ::testing::Test {
  protected:
    // Every entry serves some case: "-dash.moe" can only be given after "--", "plain" is a file
    // where -o wants a folder, "out" starts empty, and "sub" is a folder named without -r. a.moe
    // has to be written first, as "-dash.moe" is a copy of its bytes.
    void SetUp() override {
        std::mt19937 random(5);
        WriteBytes(dir / "a.moe", EncodeMoe(MakePicture(5, 3, Texture::Noise, random)));
        WriteBytes(dir / "-dash.moe", ReadBytes(dir / "a.moe"));
        WriteBytes(dir / "plain", {1, 2, 3});
        std::filesystem::create_directory(dir / "out");
        std::filesystem::create_directory(dir / "sub");
    }

    Moe2BmpRun Run(const Args& args) { return RunMoe2Bmp(args, dir.Path()); }

    TempDir dir;
    // Must match what SetUp creates, in the order Names() gives: a new entry there needs its name
    // here too.
    const std::vector<std::string> before = {"-dash.moe", "a.moe", "out", "plain", "sub"};
};

TEST_F(CommandLineTest, UsageErrorsExitWith2AndConvertNothing) {
    // The message repeats the option as it was typed, so "-j 0" and "--jobs=0" differ in their
    // first word. In a cluster only the unknown letter is named: "-vx" gives '-x'. "--n" could be
    // --no-clobber or --null, and "--out" could be --output or --output-file. The twenty-digit
    // thread count is beyond 64 bits and must be refused, not wrapped round or capped.
    const std::pair<Args, std::string> cases[] = {
        {{}, "no files given"},
        {{"-o", "out"}, "no files given"},
        {{"-x", "a.moe"}, "unknown option '-x'"},
        {{"a.moe", "--bogus"}, "unknown option '--bogus'"},
        {{"a.moe", "-o"}, "option -o needs a value"},
        {{"a.moe", "-j"}, "option -j needs a value"},
        {{"-o", "missing", "a.moe"}, "-o missing: " + ErrorText(kNoSuchFile)},
        {{"-o", "", "a.moe"}, "-o : " + ErrorText(kNoSuchFolder)},
        {{"-o", "plain", "a.moe"}, "-o plain: " + ErrorText(kNotAFolder)},
        {{"-o", "a.moe/x", "a.moe"}, "-o a.moe/x: " + ErrorText(kFileOnTheWay)},
        {{"-o", "bad\nname", "a.moe"}, "-o $'bad\\nname': " + ErrorText(kBadName)},
        {{"-j", "0", "a.moe"}, "-j needs a whole number of threads from 1 up, not '0'"},
        {{"-j", "two", "a.moe"}, "-j needs a whole number of threads from 1 up, not 'two'"},
        {{"-j", "-1", "a.moe"}, "-j needs a whole number of threads from 1 up, not '-1'"},
        {{"-j4x", "a.moe"}, "-j needs a whole number of threads from 1 up, not '4x'"},
        {{"-j", "99999999999999999999", "a.moe"},
         "-j needs a whole number of threads from 1 up, not '99999999999999999999'"},
        {{"--jobs=0", "a.moe"}, "--jobs needs a whole number of threads from 1 up, not '0'"},
        {{"a.moe", "--output"}, "option --output needs a value"},
        {{"--files-from"}, "option --files-from needs a value"},
        {{"-vx", "a.moe"}, "unknown option '-x'"},
        {{"--no-such", "a.moe"}, "unknown option '--no-such'"},
        {{"--n", "a.moe"}, "option '--n' is ambiguous"},
        {{"--out=out", "a.moe"}, "option '--out' is ambiguous"},
        {{"--recursive=yes", "a.moe"}, "option --recursive takes no value"},
        {{"-f", "jpg", "a.moe"}, "-f needs bmp or png, not 'jpg'"},
        {{"--format=BMP", "a.moe"}, "--format needs bmp or png, not 'BMP'"},
        {{"-0", "a.moe"}, "-0 needs --files-from"},
        {{"--null", "a.moe"}, "--null needs --files-from"},
        {{"-q", "--verbose", "a.moe"}, "-q and --verbose cannot be used together"},
        {{"a.moe", "sub"}, "sub: a folder; use -r to convert the files under it"},
        {{"sub/"}, "sub/: a folder; use -r to convert the files under it"},
        {{"--files-from=missing"}, "--files-from missing: " + ErrorText(kNoSuchFile)},
        {{"--files-from", "bad\nlist"}, "--files-from $'bad\\nlist': " + ErrorText(kBadName)},
    };
    for (const auto& [args, problem] : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Moe2BmpRun run = Run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "moe2bmp: " + problem +
                               "\nUsage: moe2bmp [OPTION]... FILE...\n"
                               "Try 'moe2bmp --help' for more information.\n");
        EXPECT_EQ(dir.Names(), before);
        // Needed besides the name list, which holds "out" whether or not something was written
        // into it.
        EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
    }
}

TEST_F(CommandLineTest, HelpAndVersionGoToStandardOutputAndConvertNothing) {
    // In the last case an unknown option follows --help, and help still wins with status 0.
    for (const Args& args : {Args{"--help"}, Args{"-h"}, Args{"a.moe", "--help", "-x"}}) {
        const Moe2BmpRun run = Run(args);
        EXPECT_EQ(run.status, 0);
        // rfind with position 0 can match only at the very start, so anything printed before the
        // usage line fails here.
        EXPECT_EQ(run.out.rfind("Usage: moe2bmp [OPTION]... FILE...\n", 0), 0u) << run.out;
        for (const char* option :
             {"-o, --output=DIR", "-j, --jobs=N", "-r, --recursive", "-n, --no-clobber",
              "-f, --format=FORMAT", "--files-from=LIST", "-0, --null", "-v, --verbose",
              "-q, --quiet", "--help", "--version", "symbolic links to folders found there",
              "hidden files and\n", "moe2bmp -r -o out ", "-print0 | moe2bmp --null --files-from=-",
              "Exit status"}) {
            EXPECT_NE(run.out.find(option), std::string::npos) << option;
        }
        EXPECT_EQ(run.err, "");
    }
    for (const Args& args : {Args{"--version"}, Args{"-o", "out", "a.moe", "--version"}}) {
        const Moe2BmpRun run = Run(args);
        EXPECT_EQ(run.status, 0);
        // regex_match has to cover the whole output and "." does not match a newline, so an extra
        // or missing line fails.
        EXPECT_TRUE(std::regex_match(
            run.out, std::regex("moe2bmp \\(bmpconv\\) [0-9]+\\.[0-9]+\n"
                                "Copyright \\(C\\) [0-9]{4} The bmpconv authors\\.\n"
                                "License MIT: <[^>]+>\\.\n"
                                "This is free software: .*\n"
                                "There is NO WARRANTY, .*\n")))
            << run.out;
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(dir.Names(), before);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
}

TEST_F(CommandLineTest, OptionsAreReadInEverySpelling) {
    // A repeated option takes its last value, and the earlier one is not even checked: "-o
    // missing" alone is a usage error, yet passes when "-o out" follows. "--output" is accepted
    // although --output-file begins with it too, because an exact name beats a prefix;
    // "--output-f" fits just one option.
    const std::pair<Args, std::string> cases[] = {
        {{"-o", "out", "a.moe"}, "a.bmp"},
        {{"-oout", "a.moe"}, "a.bmp"},
        {{"a.moe", "-o", "out"}, "a.bmp"},
        {{"-o", "missing", "-o", "out", "a.moe"}, "a.bmp"},
        {{"-j1", "-o", "out", "a.moe"}, "a.bmp"},
        {{"-j", "1000", "-oout", "a.moe"}, "a.bmp"},
        {{"-o", "out", "--", "-dash.moe"}, "-dash.bmp"},
        {{"--output=out", "a.moe"}, "a.bmp"},
        {{"--output", "out", "a.moe"}, "a.bmp"},
        {{"--output-f", "out/b.bmp", "a.moe"}, "b.bmp"},
        {{"--jobs=2", "-o", "out", "a.moe"}, "a.bmp"},
        {{"--jobs", "2", "a.moe", "--output", "out"}, "a.bmp"},
        {{"-qo", "out", "a.moe"}, "a.bmp"},
        {{"-f", "png", "-o", "out", "a.moe"}, "a.png"},
        {{"-fpng", "-o", "out", "a.moe"}, "a.png"},
        {{"--format=png", "--format", "bmp", "-o", "out", "a.moe"}, "a.bmp"},
        {{"-o", "out", "--format", "png", "--", "-dash.moe"}, "-dash.png"},
    };
    for (const auto& [args, written] : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Moe2BmpRun run = Run(args);
        EXPECT_EQ(run.status, 0);
        // Joined, the two streams are empty only if both are.
        EXPECT_EQ(run.out + run.err, "");
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / "out" / written));
        // Most cases write a.bmp, so a file left here would let the next case pass without
        // converting anything.
        std::filesystem::remove(dir / "out" / written);
        // Shows that nothing landed beside the input and that no folder "missing" was created.
        EXPECT_EQ(dir.Names(), before);
    }
}

}  // namespace
