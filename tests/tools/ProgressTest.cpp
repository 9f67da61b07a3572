// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <stdlib.h>

#include <random>

#include "RunMoe2Bmp.h"
#include "support/Cat.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
using Args = std::vector<std::string>;

// What a terminal shows after `bytes`: carriage returns, "erase to the end of the line"
// and newlines are carried out, everything else is printed.
[[maybe_unused]] std::string Screen(const std::string& bytes) {
    // One empty line to start with, so that back() is valid before the first newline.
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string& line = lines.back();
        if (bytes[i] == '\r') {
            column = 0;
        } else if (bytes[i] == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (bytes.compare(i, 3, "\033[K") == 0) {
            // The column never passes the line's length, so this can cut the line but not lengthen
            // it. "12/30", a carriage return, the erase sequence and "x" leave just "x".
            line.resize(std::min(line.size(), column));
            // The loop's own step passes the third byte of the sequence.
            i += 2;
        } else {
            // After a carriage return new text covers the old byte by byte, and a longer old text
            // shows behind it: "12345", a return and "ab" leave "ab345".
            if (column < line.size()) {
                line[column] = bytes[i];
            } else {
                line.push_back(bytes[i]);
            }
            ++column;
        }
    }
    std::string screen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The newline goes before each line but the first. Text that ends in a newline therefore
        // comes back unchanged, and a progress line that was not erased shows up after the last
        // newline, where the comparisons find it.
        screen += (i ? "\n" : "") + lines[i];
    }
    return screen;
}

class ProgressTest : public ::testing::Test {
  protected:
    // `count` files of which those at `broken` are empty.
    Args MakeFiles(int count, std::vector<int> broken = {}) {
        // Seeded anew in each call, so equal arguments give equal files.
        std::mt19937 random(3);
        Args args;
        for (int k = 0; k < count; ++k) {
            const std::string name = Cat("f", k, ".moe");
            const bool empty = std::find(broken.begin(), broken.end(), k) != broken.end();
            WriteBytes(dir / name,
                       empty ? Bytes{} : EncodeMoe(MakePicture(9, 4, Texture::Mixed, random)));
            args.push_back(name);
        }
        return args;
    }

    TempDir dir;
};

TEST_F(ProgressTest, NothingButFailuresWhenStandardErrorIsNotATerminal) {
    const Args files = MakeFiles(60, {17});
    Moe2BmpRun run = RunMoe2Bmp(files, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "moe2bmp: f17.moe: the file is empty\n");

    // Files f0 to f16, which stop just short of the broken f17: with no failure to tell, both
    // streams must stay empty.
    const Args good(files.begin(), files.begin() + 17);
    run = RunMoe2Bmp(good, dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out + run.err, "");
}

TEST_F(ProgressTest, OnATerminalTheProgressLineGivesWayToFailuresAndIsErased) {
#ifdef _WIN32
    GTEST_SKIP() << kNoTerminalHere;
#else
    // The failures stand at the first, a middle and the last file, so the progress line has to
    // give way at both ends of the batch too.
    Args args = MakeFiles(30, {0, 12, 29});
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        // The two words go in front of the file names and are taken out again at the end of the
        // round; otherwise the second run would get both thread counts.
        args.insert(args.begin(), {"-j", threads});
        const Moe2BmpRun run = RunMoe2Bmp(args, dir.Path(), Stderr::Terminal);
        EXPECT_EQ(run.status, 1);
        // Looked for in the raw bytes, since on the screen the progress must be gone by the end.
        EXPECT_NE(run.err.find("/30"), std::string::npos) << "no progress shown";
        EXPECT_EQ(Screen(run.err),
                  "moe2bmp: f0.moe: the file is empty\n"
                  "moe2bmp: f12.moe: the file is empty\n"
                  "moe2bmp: f29.moe: the file is empty\n");
        args.erase(args.begin(), args.begin() + 2);
    }
#endif
}

TEST_F(ProgressTest, ADumbOrUnknownTerminalGetsNoEscapeSequences) {
#ifdef _WIN32
    GTEST_SKIP() << kNoTerminalHere;
#else
    const Args args = MakeFiles(30, {12});
    // The empty string stands for a TERM that is not set at all.
    for (const char* term : {"dumb", ""}) {
        SCOPED_TRACE(term);
        // The function runs in the child after RunMoe2Bmp has set TERM to xterm there, so its own
        // setting is the one the program sees. The test process keeps its environment.
        const Moe2BmpRun run = RunMoe2Bmp(args, dir.Path(), Stderr::Terminal, [term] {
            *term != '\0' ? ::setenv("TERM", term, 1) : ::unsetenv("TERM");
        });
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("/30"), std::string::npos) << "no progress shown";
        EXPECT_EQ(run.err.find('\033'), std::string::npos);
        // Cleared with spaces instead: what is left on the screen is the failure line.
        std::string screen = Screen(run.err);
        // Blanks that covered a progress line may stand before a newline. Each pass removes one of
        // them, so the loop ends once no line has a blank at its end.
        while (screen.find(" \n") != std::string::npos) {
            screen.erase(screen.find(" \n"), 1);
        }
        // Blanks after the last newline go here. On a screen of nothing but blanks the search
        // gives npos, and npos + 1 is 0, which empties the string.
        screen.erase(screen.find_last_not_of(' ') + 1);
        EXPECT_EQ(screen, "moe2bmp: f12.moe: the file is empty\n")
            << ::testing::PrintToString(run.err);
    }
#endif
}

TEST_F(ProgressTest, OneFileOnATerminalShowsNoProgress) {
#ifdef _WIN32
    GTEST_SKIP() << kNoTerminalHere;
#else
    // The output is compared as raw bytes, so even a progress line that was shown and erased again
    // would fail.
    const Moe2BmpRun run = RunMoe2Bmp(MakeFiles(1), dir.Path(), Stderr::Terminal);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out + run.err, "");
#endif
}

}  // namespace

namespace {

TEST_F(ProgressTest, AWalkCountsFilesWithoutATotalAndQuietOrVerboseShowNone) {
#ifdef _WIN32
    GTEST_SKIP() << kNoTerminalHere;
#else
    MakeFiles(12, {5});
    // The folder exists before the run, and the broken file f5.moe is the one reason for the
    // status of 1.
    std::filesystem::create_directory(dir / "out");
    Moe2BmpRun run = RunMoe2Bmp({"-r", "-o", "out", "."}, dir.Path(), Stderr::Terminal);
    EXPECT_EQ(run.status, 1);
    // While a folder is being walked the number of files is not yet known, so the line shows a
    // count and the word "files", with neither a total nor a percentage.
    EXPECT_NE(run.err.find(" files\033[K"), std::string::npos) << "no progress shown";
    EXPECT_EQ(run.err.find("%"), std::string::npos) << "a total that is not known";
    EXPECT_EQ(Screen(run.err), "moe2bmp: ./f5.moe: the file is empty\n");

    // These runs write over the files the first one made, as no -n is given. The raw bytes are
    // compared, not the screen, so a progress line that was erased would still be noticed.
    for (const char* option : {"-q", "-v"}) {
        SCOPED_TRACE(option);
        run = RunMoe2Bmp({option, "-r", "-o", "out", "."}, dir.Path(), Stderr::Terminal);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "moe2bmp: ./f5.moe: the file is empty\n");  // not a byte more
    }
#endif
}

}  // namespace
