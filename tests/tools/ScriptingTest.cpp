// SPDX-License-Identifier: MIT
// moe2bmp as scripts use it: standard streams, probes, dry runs, machine-readable output.
#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <regex>

#include "RunMoe2Bmp.h"
#include "convert/ConvertFile.h"
#include "convert/platform/ErrorText.h"
#include "support/MoeEncoder.h"
#include "support/SystemErrors.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace moetest;
using Args = std::vector<std::string>;

// Each test starts from a new fixture with the same three pictures, one in each level of a small
// tree, so a test may add and remove files freely. The reference folder is separate from dir: what
// Converted writes there does not show in the listings of dir that the tests compare.
class ScriptingTest : public ::testing::Test {
  protected:
    ScriptingTest() {
        std::mt19937 random(11);
        fs::create_directories(dir / "game/ev");
        for (const char* name : {"a.moe", "game/b.moe", "game/ev/c.moe"}) {
            WriteBytes(dir / name, EncodeMoe(MakePicture(7, 5, Texture::Mixed, random)));
        }
        fs::create_directory(reference.Path() / "game");
    }

    // The BMP file that the window's conversion makes of `moe`.
    Bytes Converted(const std::string& moe) {
        // One name serves every call, so the bytes are read at once. A failed conversion is
        // reported with EXPECT, since ASSERT cannot be used in a function that returns a value.
        const fs::path bmp = reference / "x.bmp";
        EXPECT_TRUE(ConvertFile(dir / moe, bmp).Ok()) << moe;
        return ReadBytes(bmp);
    }

    Moe2BmpRun Run(const Args& args, const std::function<void()>& beforeExec = {}) {
        return RunMoe2Bmp(args, dir.Path(), Stderr::File, beforeExec);
    }

    // A command line and what it must give.
    struct Expected {
        Args args;
        int status;
        std::string out;
        std::string err;
    };
    // Runs each case, then checks that `unchanged` holds.
    void ExpectRuns(const std::vector<Expected>& cases, const std::function<void()>& unchanged) {
        // The check runs after each case and not once at the end, so the trace names the command
        // line that changed something.
        for (const Expected& c : cases) {
            SCOPED_TRACE(::testing::PrintToString(c.args));
            const Moe2BmpRun run = Run(c.args);
            EXPECT_EQ(run.status, c.status);
            EXPECT_EQ(run.out, c.out);
            EXPECT_EQ(run.err, c.err);
            unchanged();
        }
    }

    // What Python's `script` prints with the JSON lines `json` in the file sys.argv[1].
    std::string ReadByPython(const std::string& script, const std::string& json) {
        // The three helper files lie in dir for the length of this call. They are removed again
        // below, because a caller may compare the names in dir with a list taken before.
        WriteBytes(dir / "read.json", Bytes(json.begin(), json.end()));
        WriteBytes(dir / "read.py", Bytes(script.begin(), script.end()));
        const std::string command = "python3 " + (dir / "read.py").string() + " " +
                                    (dir / "read.json").string() + " > " +
                                    (dir / "parsed").string();
        // The script's output is redirected into a file by the shell. A status other than 0 means
        // that Python could not be run or the script failed, for instance on a line that is no
        // valid JSON, and the text is then shown.
        EXPECT_EQ(std::system(command.c_str()), 0) << json;
        const Bytes parsed = ReadBytes(dir / "parsed");
        for (const char* made : {"read.json", "read.py", "parsed"}) {
            fs::remove(dir / made);
        }
        return std::string(parsed.begin(), parsed.end());
    }

    TempDir dir;
    TempDir reference;
};

TEST_F(ScriptingTest, RecursiveMakesAMissingOutputFolderWhoseParentExists) {
    // An empty list in made marks a case that must be refused; the loop then checks that neither
    // out nor no has appeared. With no/out two folders are missing, and the run ends as a usage
    // error instead of making both.
    struct Case {
        Args args;
        int status;
        std::string err;
        std::vector<std::string> made;  // files that must exist afterwards
    };
    const Case cases[] = {
        {{"-r", "-o", "out", "game"}, 0, "", {"out/b.bmp", "out/ev/c.bmp"}},
        {{"-r", "-o", "out/", "game"}, 0, "", {"out/b.bmp", "out/ev/c.bmp"}},
        {{"-r", "-o", "no/out", "game"},
         2,
         "moe2bmp: -o no/out: " + ErrorText(kNoSuchFolder) +
             "\n"
             "Usage: moe2bmp [OPTION]... FILE...\nTry 'moe2bmp --help' for more information.\n",
         {}},
        {{"-o", "out", "a.moe"},  // without -r, a missing folder stays a usage error
         2,
         "moe2bmp: -o out: " + ErrorText(kNoSuchFile) +
             "\n"
             "Usage: moe2bmp [OPTION]... FILE...\nTry 'moe2bmp --help' for more information.\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Moe2BmpRun run = Run(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        for (const std::string& file : c.made) {
            EXPECT_TRUE(fs::is_regular_file(dir / file)) << file;
        }
        if (c.made.empty()) {
            EXPECT_FALSE(fs::exists(dir / "out"));
            EXPECT_FALSE(fs::exists(dir / "no"));
        }
        // Takes away what this case made, so that the next one meets a missing folder again.
        fs::remove_all(dir / "out");
    }
}

TEST_F(ScriptingTest, OneFileThroughStandardInputAndOutput) {
    const Bytes bmp = Converted("a.moe");
    // A copy whose name does not end in .moe, for the last case: a file named on the command line
    // is converted whatever its ending.
    fs::copy_file(dir / "a.moe", dir / "a.bin");
    struct Case {
        Args args;
        bool fromStdin;
        std::string written;  // "": standard output
    };
    const Case cases[] = {
        {{"--stdout", "a.moe"}, false, ""},
        {{"-o", "-", "a.moe"}, false, ""},
        {{"-", "--stdout"}, true, ""},
        {{"-", "--output-file=x.bmp"}, true, "x.bmp"},
        {{"--output-file", "named", "a.bin"}, false, "named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Without a StdinFrom the function is empty, and the child keeps the standard input of the
        // test process.
        const Moe2BmpRun run =
            Run(c.args, c.fromStdin ? StdinFrom(dir / "a.moe") : std::function<void()>());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // The picture is binary and may hold NUL bytes. They survive in the string because the
        // output is collected by length, so the comparison covers the whole file.
        if (c.written.empty()) {
            EXPECT_TRUE(Bytes(run.out.begin(), run.out.end()) == bmp);
        } else {
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(ReadBytes(dir / c.written) == bmp);
            fs::remove(dir / c.written);
        }
    }
    // The outputs were removed case by case, so any further name here would be something the
    // program left behind.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.bin", "a.moe", "game"}));

    // With the picture on standard output, -v's lines go to standard error.
    Moe2BmpRun verbose = Run({"-v", "--stdout", "a.moe"});
    // The output's name is shown as "-" here, and standard output must hold the picture's bytes
    // and nothing else, or whatever reads it would get a damaged file.
    EXPECT_EQ(verbose.status, 0);
    EXPECT_TRUE(Bytes(verbose.out.begin(), verbose.out.end()) == bmp);
    EXPECT_EQ(verbose.err, "a.moe -> -\n1 converted, 0 failed, 0 left alone\n");

    // Standard input that is no picture fails as a file would, and writes nothing.
    WriteBytes(dir / "short", {1, 2});
    const Moe2BmpRun run = Run({"-", "--stdout"}, StdinFrom(dir / "short"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "moe2bmp: -: the file is too short for a MOE header\n");
}

TEST_F(ScriptingTest, StandardStreamsAreRefusedWhereTheyCannotWork) {
    // A command line that is refused gives status 2 and the usage lines, where a file that fails
    // gives 1 without them. The cases differ in the problem named before this text.
    const std::string usage =
        "\nUsage: moe2bmp [OPTION]... FILE...\nTry 'moe2bmp --help' for more information.\n";
    const std::pair<Args, std::string> cases[] = {
        {{"-"}, "- (standard input) needs --stdout or --output-file"},
        {{"--stdout", "a.moe", "game/b.moe"},
         "--stdout needs exactly one FILE, without -r or --files-from"},
        {{"-o", "-", "-r", "game"}, "-o - needs exactly one FILE, without -r or --files-from"},
        {{"--output-file=x.bmp", "--files-from=-", "a.moe"},
         "--output-file needs exactly one FILE, without -r or --files-from"},
        {{"--output-file=x.bmp", "-o", "game", "a.moe"},
         "--output-file and -o DIR cannot be used together"},
        {{"--info", "-o", "game", "a.moe"},
         "--info writes nothing: it takes no -o, --output-file, --stdout or -n"},
        {{"--info", "--dry-run", "a.moe"}, "--info and --dry-run cannot be used together"},
        {{"--name=last", "a.moe"}, "--name needs first-dot or full, not 'last'"},
        {{"--json", "--stdout", "a.moe"}, "--stdout and --json cannot be used together"},
        {{"--info", "-", "a.moe", "-"},
         "standard input (- or --files-from=-) can be read only once"},
        {{"--info", "--files-from=-", "-"},
         "standard input (- or --files-from=-) can be read only once"},
    };
    // Standard output must stay empty in each case: the refusal has to come before anything is
    // converted or described.
    for (const auto& [args, problem] : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Moe2BmpRun run = Run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "moe2bmp: " + problem + usage);
    }

    // A terminal as standard output would be filled with binary (no terminal for a child on
    // Windows: kNoTerminalHere).
#ifndef _WIN32
    const Moe2BmpRun run = Run({"--stdout", "a.moe"}, [] {
        // This runs in the child after its standard output was sent to a file, and puts a terminal
        // in that place. The master side is opened without O_CLOEXEC so that it stays open in the
        // program; once it was closed, the other side would no longer be a working terminal.
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
            ::_exit(125);
        }
        const int slave = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
        if (slave < 0 || ::dup2(slave, STDOUT_FILENO) < 0) {
            ::_exit(125);
        }
    });
    // A child that could not get a terminal ends with 125, so such a failure does not pass for the
    // refusal, which is 2.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "moe2bmp: standard output is a terminal; redirect it, or use --output-file" + usage);
#endif
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.moe", "game"}));
}

TEST_F(ScriptingTest, InfoTellsWhatEachFileHoldsAndWritesNothing) {
    // A 3 × 2 picture is 6 pixels: a run of 4 and a copy of 2.
    const Bytes codes = {0x04, 1, 2, 3, 0x82, 4, 5, 6, 7, 8, 9};
    WriteBytes(dir / "whole.moe", MoeFile(3, 2, codes));
    // Five more bytes than the picture needs, which the report gives as "5 bytes after the
    // picture".
    Bytes padded = codes;
    padded.resize(codes.size() + 5, 0);
    WriteBytes(dir / "padded.moe", MoeFile(3, 2, padded));
    // Seven of the eleven bytes are left: the whole run, then the copy with two of its six bytes.
    // The copy still counts as a code, so the report says 2 codes and "ends early", and the file
    // still converts.
    WriteBytes(dir / "cut.moe", MoeFile(3, 2, Bytes(codes.begin(), codes.end() - 4)));
    // The first code is a run of no pixels. It adds nothing to the picture but is counted, which
    // makes 3 codes where whole.moe has 2.
    const Bytes zeroRun = {0x00, 9, 9, 9, 0x04, 1, 2, 3, 0x82, 4, 5, 6, 7, 8, 9};
    WriteBytes(dir / "zero.moe", MoeFile(3, 2, zeroRun));
    // One pixel wider than the 640 that are allowed.
    WriteBytes(dir / "wide.moe", MoeFile(641, 1, codes));
    WriteBytes(dir / "holes.moe", MoeFile(3, 2, codes));
    // The file is 4294967296 bytes long. The picture takes 15 of them, 4 of header and 11 of
    // codes, which leaves the 4294967281 in the report. The size itself no longer fits in 32 bits.
    fs::resize_file(dir / "holes.moe", std::uintmax_t{1} << 32);  // 4 GiB of holes after it
    fs::create_directory(dir / "tree");
    // The walk with -r must pass over the hidden file, so the report on the folder has one line
    // for two files.
    for (const char* name : {"tree/whole.moe", "tree/.hidden.moe"}) {
        fs::copy_file(dir / "whole.moe", dir / name);
    }
    const auto before = dir.Names();
    // What is wrong with a file is part of the answer here, so it goes to standard output in the
    // files' order and standard error stays empty. The status is still 1 when a file would not
    // convert.
    ExpectRuns(
        {
            {{"--info", "whole.moe", "padded.moe", "cut.moe", "zero.moe", "holes.moe"},
             0,
             "whole.moe: 3 x 2, 2 codes, complete: converts\n"
             "padded.moe: 3 x 2, 2 codes, complete, 5 bytes after the picture: converts\n"
             "cut.moe: 3 x 2, 2 codes, ends early: converts\n"
             "zero.moe: 3 x 2, 3 codes, complete: converts\n"
             "holes.moe: 3 x 2, 2 codes, complete, 4294967281 bytes after the picture: "
             "converts\n",
             ""},
            {{"--info", "wide.moe", "missing.moe", "whole.moe"},
             1,
             "wide.moe: not a MOE picture of 1x1 to 640x480 pixels\n"
             "missing.moe: cannot open the file: " +
                 ErrorText(kNoSuchFile) +
                 "\n"
                 "whole.moe: 3 x 2, 2 codes, complete: converts\n",
             ""},
            {{"--info", "-r", "tree"},
             0,
             "tree/whole.moe: 3 x 2, 2 codes, complete: converts\n",
             ""},
        },
        [&] {
            EXPECT_EQ(dir.Names(), before);
            EXPECT_EQ(NamesIn(dir / "tree"),
                      (std::vector<std::string>{".hidden.moe", "whole.moe"}));
        });

    // A FILE of "-" is standard input, read once to its end, and told of as the same file.
    WriteBytes(dir / "short.moe", {3, 0});
    // The list has pictures that convert and files that fail, so both kinds of answer are
    // compared. holes.moe is not in it: reading standard input to its end would mean going through
    // 4 GiB.
    for (const char* name :
         {"whole.moe", "padded.moe", "cut.moe", "zero.moe", "wide.moe", "short.moe"}) {
        SCOPED_TRACE(name);
        const Moe2BmpRun named = Run({"--info", name});
        const Moe2BmpRun streamed = Run({"--info", "-"}, StdinFrom(dir / name));
        EXPECT_EQ(streamed.status, named.status);
        // Built by appending: "-" + a temporary trips g++ 12's -Wrestrict in Release.
        std::string expected = "-";
        // The report on the named file starts with its name. Appending from behind that name swaps
        // it for "-", so "whole.moe: 3 x 2" is expected as "-: 3 x 2".
        expected.append(named.out, std::string(name).size());
        EXPECT_EQ(streamed.out, expected);
        EXPECT_EQ(streamed.err, "");
    }
}

TEST_F(ScriptingTest, DryRunPrintsThePlanAndTouchesNothing) {
    std::mt19937 random(2);
    // Cut at the first dot, this name gives b.bmp just as game/b.moe does, which makes the
    // collision in the first plan. With --name=full it becomes b.x.bmp and the two no longer meet.
    WriteBytes(dir / "game/b.x.moe", EncodeMoe(MakePicture(2, 2, Texture::Noise, random)));
    fs::create_directory(dir / "kept");
    // A file of one byte is enough: with -n it counts that the output exists, not what it holds.
    WriteBytes(dir / "kept/b.bmp", {1});
    const auto before = dir.Names();
    // The first plan counts game/b.moe as failing because game/b.x.moe would take its output,
    // which leaves two to convert and gives status 1, as the real run would. In the second plan
    // one output exists and is left alone, which is no failure, so the status is 0.
    ExpectRuns(
        {
            {{"--dry-run", "-r", "-o", "out", "game"},
             1,
             "make folder out\n"
             "game/b.moe -> out/b.bmp\n"
             "game/b.x.moe -> out/b.bmp\n"
             "make folder out/ev\n"
             "game/ev/c.moe -> out/ev/c.bmp\n"
             "2 to convert, 1 to fail, 0 to leave alone (dry run)\n",
             "moe2bmp: game/b.moe: its output out/b.bmp would be replaced by game/b.x.moe\n"},
            {{"--dry-run", "--name=full", "-n", "-o", "kept", "game/b.moe", "game/b.x.moe"},
             0,
             "game/b.moe -> kept/b.bmp (exists, left alone)\n"
             "game/b.x.moe -> kept/b.x.bmp\n"
             "1 to convert, 0 to fail, 1 to leave alone (dry run)\n",
             ""},
        },
        [&] {
            // The listing of dir shows that no folder out was made. It has the top level alone, as
            // its list in the tests above shows, so the two folders below are listed by
            // themselves.
            EXPECT_EQ(dir.Names(), before);
            EXPECT_EQ(NamesIn(dir / "kept"), (std::vector<std::string>{"b.bmp"}));
            EXPECT_EQ(NamesIn(dir / "game"), (std::vector<std::string>{"b.moe", "b.x.moe", "ev"}));
        });
}

TEST_F(ScriptingTest, TheNameRuleKeepsTheFirstDotOrTheFullName) {
    std::mt19937 random(4);
    for (const char* name : {"ev01.part1.moe", "ev01.part2.moe"}) {
        WriteBytes(dir / name, EncodeMoe(MakePicture(3, 3, Texture::Noise, random)));
    }
    // With the full name just the last ending is replaced, so the two parts keep files of their
    // own.
    Moe2BmpRun run = Run({"--name=full", "ev01.part1.moe", "ev01.part2.moe"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadBytes(dir / "ev01.part1.bmp") == Converted("ev01.part1.moe"));
    EXPECT_TRUE(ReadBytes(dir / "ev01.part2.bmp") == Converted("ev01.part2.moe"));

    // The run without --name must behave like --name=first-dot. Both parts then become ev01.bmp,
    // and the one later on the command line stays. The first part counts as failed, hence the
    // status of 1 although a picture was written.
    for (const Args& args : {Args{"ev01.part1.moe", "ev01.part2.moe"},
                             Args{"--name=first-dot", "ev01.part1.moe", "ev01.part2.moe"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        run = Run(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err,
                  "moe2bmp: ev01.part1.moe: its output ev01.bmp was replaced by ev01.part2.moe\n");
        EXPECT_TRUE(ReadBytes(dir / "ev01.bmp") == Converted("ev01.part2.moe"));
    }
}

TEST_F(ScriptingTest, VerboseLinesQuoteNamesHoldingTheArrowAndEndWithASummary) {
#ifdef _WIN32
    GTEST_SKIP() << "'>' cannot stand in a Windows name";
#else
    fs::copy_file(dir / "a.moe", dir / "x -> y.moe");
    fs::copy_file(dir / "a.moe", dir / "k.moe");
    fs::create_directory(dir / "o");
    WriteBytes(dir / "o/k.bmp", {1});
    // The order gives one of each kind: written, failed, left alone, written. The summary is
    // therefore 2 converted, 1 failed and 1 left alone.
    const Args args = {"-v", "-n", "-o", "o", "x -> y.moe", "missing.moe", "k.moe", "a.moe"};
    // A name that holds " -> " itself would make the line ambiguous to a script that splits it
    // there, so both names are quoted. The plain names further down are not.
    const std::string written = "$'x -> y.moe' -> $'o/x -> y.bmp'\n";
    const std::string failed =
        "moe2bmp: missing.moe: cannot open the file: " + ErrorText(kNoSuchFile) + "\n";
    const std::string rest =
        "k.moe -> o/k.bmp (exists, left alone)\n"
        "a.moe -> o/a.bmp\n"
        "2 converted, 1 failed, 1 left alone\n";
    Moe2BmpRun run = Run(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, written + rest);
    EXPECT_EQ(run.err, failed);

    // Both streams into one file, as "> log 2>&1" does: the lines keep the batch's order.
    fs::remove(dir / "o/x -> y.bmp");
    // With -n, outputs of the first run would be left alone in the second and the lines would
    // differ, so both are removed before it.
    fs::remove(dir / "o/a.bmp");
    // RunMoe2Bmp has already sent standard output to its file when this runs. Standard error then
    // shares that file and its position, so the text in run.out shows the order in which the lines
    // of both streams were written.
    run = Run(args, [] { ::dup2(STDOUT_FILENO, STDERR_FILENO); });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, written + failed + rest);
#endif
}

// The objects read by Python's own JSON parser, names of any bytes given back by
// os.fsencode: the \udcXX escapes are lossless.
TEST_F(ScriptingTest, JsonGivesOneObjectPerFileInOrderAndASummary) {
#ifdef _WIN32
    GTEST_SKIP() << "names of bytes that are no UTF-8, and a line break, cannot be Windows names";
#else
    const std::string odd = "odd\xff\xfe name.moe";
    fs::copy_file(dir / "a.moe", dir / odd);
    fs::copy_file(dir / "a.moe", dir / "a.b.moe");
    // The quote, the backslash and the newline all need an escape in JSON. A newline written as it
    // is would also break the rule of one object to a line, and the script, which reads line by
    // line, would fail.
    fs::copy_file(dir / "a.moe", dir / "quote\"and\\back\nslash.moe");
    fs::create_directory(dir / "o");
    WriteBytes(dir / "o/k.bmp", {1});
    fs::copy_file(dir / "a.moe", dir / "k.moe");
    const Moe2BmpRun run = Run({"--json", "-n", "-o", "o", odd, "a.moe", "missing.moe", "a.b.moe",
                                "k.moe", "quote\"and\\back\nslash.moe"});
    EXPECT_EQ(run.status, 1);
    // The script prints names as hexadecimal digits, so that blanks, line breaks and bytes that
    // are no UTF-8 cannot disturb its own lines. A value that is null in the JSON shows as "-" for
    // a name and as None for a size.
    const std::string script = R"(
import json, os, sys
for line in open(sys.argv[1], encoding="utf-8"):
    o = json.loads(line)
    if "summary" in o:
        print("summary", o["summary"]["converted"], o["summary"]["failed"], o["summary"]["left_alone"])
        continue
    name = lambda key: "-" if o[key] is None else os.fsencode(o[key]).hex()
    print(name("source"), name("output"), o["status"], o.get("by") is not None,
          o["reason"] is not None, o["width"], o["height"])
)";
    const std::string parsed = ReadByPython(script, run.out);
    const auto hex = [](const std::string& text) {
        std::string out;
        // Taken as unsigned, so that a byte such as 0xff gives the digits 15 and 15 and not a
        // negative index. "a." becomes 612e.
        for (const unsigned char c : text) {
            static const char digits[] = "0123456789abcdef";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    };
    const std::string quote = "quote\"and\\back\nslash";
    // a.moe is told of as replaced-by and without a size, though its picture was converted at
    // first, because a.b.moe took its output. The summary has 3 written, 2 failed (missing.moe and
    // a.moe) and 1 left alone.
    EXPECT_EQ(parsed,
              hex(odd) + " " + hex("o/odd\xff\xfe name.bmp") + " written False False 7 5\n" +
                  hex("a.moe") + " " + hex("o/a.bmp") + " written False False 7 5\n" +
                  hex("missing.moe") + " - failed False True None None\n" + hex("a.moe") + " " +
                  hex("o/a.bmp") + " replaced-by True True None None\n" + hex("a.b.moe") + " " +
                  hex("o/a.bmp") + " written False False 7 5\n" + hex("k.moe") + " " +
                  hex("o/k.bmp") + " skipped False True None None\n" + hex(quote + ".moe") + " " +
                  hex("o/" + quote + ".bmp") + " written False False 7 5\n" + "summary 3 2 1\n");
    EXPECT_EQ(run.err, "moe2bmp: missing.moe: cannot open the file: " + ErrorText(kNoSuchFile) +
                           "\n"
                           "moe2bmp: a.moe: its output o/a.bmp was replaced by a.b.moe\n");
#endif
}

TEST_F(ScriptingTest, InfoAsJsonIsReadByPython) {
#ifdef _WIN32
    GTEST_SKIP()
        << "Windows names are UTF-16: a name of bytes that are no UTF-8 cannot be made there";
#else
    // The data stops inside the second code, so the object has 2 codes, ends_early true and 0
    // bytes after the picture. The file still counts as one that converts.
    WriteBytes(dir / "cut\xff.moe", MoeFile(3, 2, {0x04, 1, 2, 3, 0x83, 4, 5, 6}));
    const Moe2BmpRun run = Run({"--info", "--json", "cut\xff.moe", "missing.moe"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    // Printing the bytes object shows the odd byte as an escape, so the expected text below can be
    // plain ASCII. For a file that cannot be opened, each of the measured values is null.
    const std::string script = R"(
import json, os, sys
for line in open(sys.argv[1], encoding="utf-8"):
    o = json.loads(line)
    print(os.fsencode(o["source"]), o["status"], o["reason"] is not None, o["width"],
          o["height"], o["codes"], o["ends_early"], o["bytes_after"])
)";
    EXPECT_EQ(ReadByPython(script, run.out),
              "b'cut\\xff.moe' converts False 3 2 2 True 0\n"
              "b'missing.moe' failed True None None None None None\n");
    EXPECT_FALSE(fs::exists(dir / "cut.bmp"));
#endif
}

// The plan's folders as objects of their own, where the text has "make folder".
TEST_F(ScriptingTest, DryRunAsJsonTellsTheFoldersToMake) {
#ifdef _WIN32
    GTEST_SKIP()
        << "Windows names are UTF-16: a name of bytes that are no UTF-8 cannot be made there";
#else
    fs::create_directory(dir / "game/odd\xff");
    fs::copy_file(dir / "a.moe", dir / "game/odd\xff/d.moe");
    // Taken after the odd folder was added and compared at the end, where ReadByPython has already
    // removed its own files.
    const auto before = dir.Names();
    const Moe2BmpRun run = Run({"--dry-run", "--json", "-r", "-o", "out", "game"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The three kinds of object are told apart by the key they hold. The length printed for a
    // folder shows that it has two entries, its name and its status, and nothing else.
    const std::string script = R"(
import json, os, sys
for line in open(sys.argv[1], encoding="utf-8"):
    o = json.loads(line)
    if "folder" in o:
        print("folder", os.fsencode(o["folder"]), o["status"], len(o))
    elif "source" in o:
        print(os.fsencode(o["source"]), os.fsencode(o["output"]), o["status"])
    else:
        print("summary", o["summary"])
)";
    // A folder comes before the first file that goes into it, so a script that carries out the
    // plan line by line finds the folder made. The summary counts the three files and leaves the
    // folders out.
    EXPECT_EQ(ReadByPython(script, run.out),
              "folder b'out' to-make 2\n"
              "b'game/b.moe' b'out/b.bmp' planned\n"
              "folder b'out/ev' to-make 2\n"
              "b'game/ev/c.moe' b'out/ev/c.bmp' planned\n"
              "folder b'out/odd\\xff' to-make 2\n"
              "b'game/odd\\xff/d.moe' b'out/odd\\xff/d.bmp' planned\n"
              "summary {'converted': 3, 'failed': 0, 'left_alone': 0}\n");
    EXPECT_EQ(dir.Names(), before);
#endif
}

// Folders are not counted, so an example that makes out/ev on the way to a picture adds just the
// picture.
[[maybe_unused]] std::size_t FilesBelow(const fs::path& folder) {
    std::size_t files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    return files;
}

// The examples of --help and of the manual page, each run by sh in a folder that holds
// what they name; each must succeed and make what it says.
[[maybe_unused]] std::vector<std::string> HelpExamples() {
    const Moe2BmpRun help = RunMoe2Bmp({"--help"}, ".");
    std::vector<std::string> examples;
    const std::size_t start = help.out.find("\nExamples:\n");
    // The heading with its two newlines is 11 characters long, so this is the start of the line
    // after it. Without the heading the position is the end of the text and the list stays empty,
    // which the count in the test then reports.
    std::size_t at = start == std::string::npos ? help.out.size() : start + 11;
    while (at < help.out.size() && help.out.compare(at, 2, "  ") == 0) {
        const std::size_t end = help.out.find('\n', at);
        // Examples are indented by two blanks and their descriptions by more, so a third blank
        // tells a description. A line with less than two ends the section.
        if (help.out.compare(at, 3, "   ") != 0) {  // not a description
            examples.push_back(help.out.substr(at + 2, end - at - 2));
        }
        at = end + 1;
    }
    return examples;
}

[[maybe_unused]] std::vector<std::string> ManualExamples() {
    const Bytes bytes = ReadBytes(MOE2BMP_MANUAL);
    const std::string page(bytes.begin(), bytes.end());
    std::vector<std::string> examples;
    std::size_t at = page.find("\n.SH EXAMPLES\n");
    const std::size_t end = page.find("\n.SH ", at + 1);
    // The search stops at the next section. When no further .EX is found, the position is npos,
    // which is not below any end, so the loop ends in that case too.
    while ((at = page.find("\n.EX\n", at)) < end) {
        // Past the five characters of the mark, to the first line of the example, which is the one
        // taken.
        at += 5;
        std::string line = page.substr(at, page.find('\n', at) - at);
        // The manual page writes a hyphen as \- and an apostrophe as \(aq. Both are turned back so
        // that the line is what a reader would type, and can be found in the table of the test.
        for (const auto& [from, to] : {std::pair{"\\-", "-"}, std::pair{"\\(aq", "'"}}) {
            for (std::size_t i; (i = line.find(from)) != std::string::npos;) {
                line.replace(i, std::string_view(from).size(), to);
            }
        }
        examples.push_back(line);
    }
    return examples;
}

TEST_F(ScriptingTest, EveryExampleOfTheHelpAndTheManualPageWorks) {
#ifdef _WIN32
    GTEST_SKIP() << "the examples are POSIX shell command lines (find, gzip, pipes)";
#else
    // What each example makes, below the folder it runs in.
    const std::map<std::string, std::vector<std::string> > made = {
        {"moe2bmp -r -o out game/data", {"out/a.bmp", "out/ev/b.bmp"}},
        {"find game -iname '*.moe' -newer stamp -print0 | moe2bmp --null --files-from=-",
         {"game/data/a.bmp", "game/data/ev/b.bmp"}},
        {"moe2bmp --dry-run -r -o out game/data", {}},
        {"gzip -dc title.moe.gz | moe2bmp --output-file=title.bmp -", {"title.bmp"}},
        {"moe2bmp --info -r game", {}},
        {"moe2bmp --json -r -o out game/data > report.json",
         {"out/a.bmp", "out/ev/b.bmp", "report.json"}},
    };
    const std::vector<std::string> help = HelpExamples(), manual = ManualExamples();
    // These counts guard the two readers above: if a changed layout made them find nothing, the
    // loop would pass without having run an example.
    EXPECT_GE(help.size(), 3u);
    EXPECT_GE(manual.size(), help.size());
    std::vector<std::string> examples = help;
    examples.insert(examples.end(), manual.begin(), manual.end());
    const std::string programs = fs::path(MOE2BMP_PATH).parent_path().string();
    for (const std::string& example : examples) {
        SCOPED_TRACE(example);
        const auto expected = made.find(example);
        // An example that is added or reworded has to be entered in the table with what it makes,
        // or the test fails here.
        ASSERT_NE(expected, made.end()) << "an example this test does not know";
        const TempDir folder;
        fs::create_directories(folder / "game/data/ev");
        WriteBytes(folder / "stamp", {});
        // Set back by an hour so that the pictures copied in below are surely newer. The example
        // with -newer stamp would otherwise depend on how finely the file system keeps time.
        fs::last_write_time(folder / "stamp",
                            fs::last_write_time(folder / "stamp") - std::chrono::hours(1));
        fs::copy_file(dir / "game/b.moe", folder / "game/data/a.moe");
        fs::copy_file(dir / "game/ev/c.moe", folder / "game/data/ev/b.moe");
        fs::copy_file(dir / "a.moe", folder / "title.moe");
        // gzip puts title.moe.gz in the place of title.moe, the form that one of the examples
        // reads. It runs before the files are counted.
        const std::string prepare = "cd '" + folder.Path().string() + "' && gzip title.moe";
        ASSERT_EQ(std::system(prepare.c_str()), 0);
        const std::size_t before = FilesBelow(folder.Path());
        // The inner shell gets the example as $0 and runs it in the new folder. The built
        // program's folder comes first in PATH, so the name moe2bmp means that program and not an
        // installed one. What is written to standard error ends up in the file err.
        const std::string command = "cd '" + folder.Path().string() + "' && PATH='" + programs +
                                    "':\"$PATH\" sh -c \"$0\" 2> err";
        const std::string run = "sh -c '" + command + "' '" + example + "'";
        EXPECT_EQ(std::system(run.c_str()), 0);
        EXPECT_TRUE(ReadBytes(folder / "err").empty());
        for (const std::string& file : expected->second) {
            EXPECT_TRUE(fs::is_regular_file(folder / file)) << file;
        }
        // The 1 is the file err. The folder starts with four files, so the example that writes two
        // pictures and report.json must leave 4 + 3 + 1 = 8.
        EXPECT_EQ(FilesBelow(folder.Path()), before + expected->second.size() + 1)
            << "made more than it says";
    }
#endif
}

}  // namespace
