// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cerrno>
#include <map>
#include <random>

#include "RunMoe2Bmp.h"
#include "convert/ConvertFile.h"
#include "convert/platform/ErrorText.h"
#include "support/Cat.h"
#include "support/MoeEncoder.h"
#include "support/SystemErrors.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
namespace fs = std::filesystem;
using Args = std::vector<std::string>;

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(PathText(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

class BatchTest : public ::testing::Test {
  protected:
    // A small picture of its own for every name, so that any two outputs differ.
    void WritePicture(const std::string& name, int width = 7, int height = 5) {
        WriteNoiseMoe(dir / name, width, height, random);
    }

    // The BMP file the window's run writes for `name`.
    Bytes Converted(const std::string& name) {
        EXPECT_EQ(ConvertFile(dir / name, reference / "out.bmp").status, ConvertStatus::Ok);
        return ReadBytes(reference / "out.bmp");
    }

    Moe2BmpRun Run(const Args& args) { return RunMoe2Bmp(args, dir.Path()); }

    std::mt19937 random{11};
    TempDir dir;
    TempDir reference;
};

TEST_F(BatchTest, WritesEachFileBesideItsSourceAsTheWindowDoes) {
    struct Name {
        std::string source, target;
        int width, height;
    };
    const Name names[] = {
        {"d1/title01.moe", "d1/title01.bmp", 640, 480},
        {"d2/A.MOE", "d2/A.bmp", 33, 17},
        {"d1/a.b.moe", "d1/a.bmp", 639, 2},
        {"d2/noext", "d2/noext.bmp", 2, 480},
        {"d1/名前.moe", "d1/名前.bmp", 3, 3},
        {"top.moe", "top.bmp", 640, 1},
    };
    std::map<std::string, Bytes> expected;
    Args args = {"-j", "3"};
    for (const auto& [source, target, width, height] : names) {
        WritePicture(source, width, height);
        expected[source] = ReadBytes(dir / source);
        expected[target] = Converted(source);
        args.push_back(source);
    }
    args.push_back((dir / "d2/last.moe").string());  // an absolute path works as well
    WritePicture("d2/last.moe", 1, 1);
    expected["d2/last.moe"] = ReadBytes(dir / "d2/last.moe");
    expected["d2/last.bmp"] = Converted("d2/last.moe");

    const Moe2BmpRun run = Run(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out + run.err, "");
    std::map<std::string, Bytes> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
        if (entry.is_regular_file()) {
            found[RelativeText(entry.path(), dir.Path())] = ReadBytes(entry.path());
        }
    }
    EXPECT_TRUE(found == expected) << ::testing::PrintToString(dir.Names());
}

TEST_F(BatchTest, EachFailureGetsOneLineInCommandLineOrder) {
    WritePicture("good1.moe");
    WriteBytes(dir / "empty.moe", {});
    WriteBytes(dir / "short.moe", {1, 0, 1});
    WriteBytes(dir / "wide.moe", MoeFile(641, 1, {0x80, 1, 2, 3}));
    WriteBytes(dir / "zero.moe", MoeFile(0, 5, {0x80, 1, 2, 3}));
    WritePicture("blocked.moe");
    WritePicture("good2.moe");
    fs::create_directories(dir / "out/blocked.bmp");
    const Bytes good1 = Converted("good1.moe");
    const Bytes good2 = Converted("good2.moe");
    const std::pair<std::string, ConvertResult> failures[] = {
        {"missing.moe", {ConvertStatus::SourceNotOpened, kNoSuchFile}},
        {"empty.moe", {ConvertStatus::SourceEmpty}},
        {"short.moe", {ConvertStatus::SourceTooShort}},
        {"wide.moe", {ConvertStatus::NotAPicture}},
        {"zero.moe", {ConvertStatus::NotAPicture}},
        {"blocked.moe", {ConvertStatus::OutputNotCreated, kIsAFolder}},
    };
    std::string lines;
    for (const auto& [name, result] : failures) {
        lines += "moe2bmp: " + name + ": " + std::string(Describe(result)) + "\n";
    }

    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        Args args = {"-j", threads, "-o", "out", "good1.moe"};
        for (const auto& [name, result] : failures) {
            args.push_back(name);
        }
        args.push_back("good2.moe");
        const Moe2BmpRun run = Run(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, lines);
        EXPECT_EQ(NamesIn(dir / "out"),
                  (std::vector<std::string>{"blocked.bmp", "good1.bmp", "good2.bmp"}));
        EXPECT_TRUE(ReadBytes(dir / "out/good1.bmp") == good1);
        EXPECT_TRUE(ReadBytes(dir / "out/good2.bmp") == good2);
        fs::remove(dir / "out/good1.bmp");
        fs::remove(dir / "out/good2.bmp");
    }
}

TEST_F(BatchTest, TheFileLaterOnTheCommandLineWinsUnderThreadsAndEachLoserIsNamed) {
    // 40 outputs of 3 inputs each, shuffled, so the threads race for every name.
    Args files;
    std::map<std::string, Bytes> winner;
    std::map<std::string, std::string> writer;
    std::string lines;
    for (int k = 0; k < 40; ++k) {
        for (int n = 0; n < 3; ++n) {
            const std::string name = Cat("p", k, ".", n, ".moe");
            WritePicture(name);
            files.push_back(name);
        }
    }
    std::shuffle(files.begin(), files.end(), random);
    for (const std::string& name : files) {
        const std::string output = name.substr(0, name.find('.')) + ".bmp";
        winner[output] = Converted(name);
        if (writer.contains(output)) {
            lines += "moe2bmp: " + writer[output] + ": its output out/" + output +
                     " was replaced by " + name + "\n";
        }
        writer[output] = name;
    }
    for (int round = 0; round < 3; ++round) {
        Args args = {"-j", "8", "-o", "out"};
        args.insert(args.end(), files.begin(), files.end());
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        const Moe2BmpRun run = Run(args);
        ASSERT_EQ(run.status, 1);
        ASSERT_EQ(run.err, lines);
        ASSERT_EQ(NamesIn(dir / "out").size(), winner.size());
        for (const auto& [output, bytes] : winner) {
            ASSERT_TRUE(ReadBytes(dir / "out" / output) == bytes) << output << ", round " << round;
        }
    }
}

// Many times more entries than the threads keep under way (16 a thread): stretches left
// alone by -n or failed before anything is converted, which finish as they are planned, and
// are reported while the helpers have not yet reached them, between stretches converted; and
// two files for one output far apart. Every line comes in the batch's order.
TEST_F(BatchTest, UnderThreadsEveryLineKeepsTheBatchOrderFarBeyondTheFilesUnderWay) {
    fs::create_directory(dir / "out");
    Args args = {"-v", "-n", "-j", "4", "-o", "out"};
    std::string out, err;
    std::size_t converted = 0, failed = 0;
    std::vector<std::string> leftAlone;
    WritePicture("q.0.moe");
    WritePicture("q.1.moe");
    for (int i = 0; i < 1200; ++i) {
        const std::string name = Cat("p", i, ".moe"), output = Cat("out/p", i, ".bmp");
        if (i == 10 || i == 1190) {
            const std::string q = i == 10 ? "q.0.moe" : "q.1.moe";
            args.push_back(q);
            out += q + " -> out/q.bmp\n";
            ++converted;
            if (i == 1190) {
                err += "moe2bmp: q.0.moe: its output out/q.bmp was replaced by q.1.moe\n";
            }
        }
        args.push_back(name);
        if (i % 400 >= 100 && i % 400 < 300 && i % 7 != 0) {
            WriteBytes(dir / output, {1});
            out += name + " -> " + output + " (exists, left alone)\n";
            leftAlone.push_back(output);
        } else if (i % 5 == 2 || (i >= 500 && i < 700)) {
            err += "moe2bmp: " + name + ": cannot open the file: " + ErrorText(kNoSuchFile) + "\n";
            ++failed;
        } else {
            WritePicture(name);
            out += name + " -> " + output + "\n";
            ++converted;
        }
    }
    out += Cat(converted - 1, " converted, ", failed + 1, " failed, ", leftAlone.size(),
               " left alone\n");
    const Moe2BmpRun run = Run(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, err);
    EXPECT_TRUE(ReadBytes(dir / "out/q.bmp") == Converted("q.1.moe"));
    EXPECT_TRUE(ReadBytes(dir / "out/p1199.bmp") == Converted("p1199.moe"));
    for (const std::string& output : leftAlone) {
        ASSERT_TRUE(ReadBytes(dir / output) == Bytes{1}) << output;
    }
}

// A run of files in one folder is found in that folder held open: they convert, fail and
// follow links as files named one by one do, and a folder that cannot be opened leaves its
// files to say why themselves.
TEST_F(BatchTest, ARunOfFilesInOneFolderConvertsAndFailsAsFilesOneByOneDo) {
    fs::create_directory(dir / "out");
    Args args = {"-j", "2", "-o", "out"};
    std::map<std::string, std::string> converted;  // output: source
    for (int i = 0; i < 10; ++i) {
        WritePicture(Cat("d/p", i, ".moe"));
        args.push_back(Cat("d/p", i, ".moe"));
        converted[Cat("p", i, ".bmp")] = args.back();
#ifndef _WIN32  // links need privileges there
        if (i == 8) {
            WritePicture("e/x.moe");
            fs::create_symlink("../e/x.moe", dir / "d/link.moe");
            args.push_back("d/link.moe");
            converted["link.bmp"] = "e/x.moe";
        }
#endif
    }
    args.push_back("d/gone.moe");
    std::string err = "moe2bmp: d/gone.moe: cannot open the file: " + ErrorText(kNoSuchFile) + "\n";
    for (int i = 0; i < 10; ++i) {
        args.push_back(Cat("nodir/q", i, ".moe"));
        err += "moe2bmp: nodir/q" + Cat(i) +
               ".moe: cannot open the file: " + ErrorText(kNoSuchFolder) + "\n";
    }
    const Moe2BmpRun run = Run(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(NamesIn(dir / "out").size(), converted.size());
    for (const auto& [output, source] : converted) {
        EXPECT_TRUE(ReadBytes(dir / "out" / output) == Converted(source)) << output;
    }
}

TEST_F(BatchTest, TheLaterFileWinsWhateverTheSpellingAndAFailureKeepsTheEarlierFile) {
    WritePicture("x/s.moe");
    WritePicture("y/s.moe");
    WritePicture("d/r.1.moe", 640, 480);  // slow, so that a thread of its own would finish last
    WritePicture("d/r.2.moe");
    WritePicture("d/q.1.moe");
    WriteBytes(dir / "d/q.2.moe", {});
    fs::create_directories(dir / "d/sub");
    if (std::error_code error; fs::create_directory_symlink("d", dir / "link", error), error) {
        GTEST_SKIP() << "no symbolic link can be made here: " << error.message();
    }

    // Without -o each output lands in its file's own folder, however that is written.
    Moe2BmpRun run = Run({"-j", "8", "d/r.1.moe", "link/sub/../r.2.moe", "d/q.1.moe", "d/q.2.moe"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "moe2bmp: d/r.1.moe: its output d/r.bmp was replaced by link/sub/../r.2.moe\n"
              "moe2bmp: d/q.2.moe: the file is empty\n");
    EXPECT_TRUE(ReadBytes(dir / "d/r.bmp") == Converted("d/r.2.moe"));
    EXPECT_TRUE(ReadBytes(dir / "d/q.bmp") == Converted("d/q.1.moe"));

    fs::create_directory(dir / "out");
    run = Run({"-j", "8", "-o", "out", "y/s.moe", "x/s.moe"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "moe2bmp: y/s.moe: its output out/s.bmp was replaced by x/s.moe\n");
    EXPECT_TRUE(ReadBytes(dir / "out/s.bmp") == Converted("x/s.moe"));

    // The same file twice loses no picture: nothing to say.
    run = Run({"-o", "out", "x/s.moe", "link/../x/s.moe"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST_F(BatchTest, NeverWritesOverAnInputFile) {
    // MOE data under BMP names: converting would replace the inputs themselves.
    WritePicture("pic.bmp");
    // a.moe would be written to a.bmp, which is itself an input, so both are refused; other.moe
    // shows that the rest of the batch still goes through.
    WritePicture("a.moe");
    WritePicture("a.bmp");
    WritePicture("other.moe");
    const Bytes pic = ReadBytes(dir / "pic.bmp");
    const Bytes a = ReadBytes(dir / "a.bmp");

    const Moe2BmpRun run = Run({"pic.bmp", "a.moe", "a.bmp", "other.moe"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "moe2bmp: pic.bmp: the output file would replace one of the input files\n"
              "moe2bmp: a.moe: the output file would replace one of the input files\n"
              "moe2bmp: a.bmp: the output file would replace one of the input files\n");
    EXPECT_TRUE(ReadBytes(dir / "pic.bmp") == pic);
    EXPECT_TRUE(ReadBytes(dir / "a.bmp") == a);
    EXPECT_TRUE(ReadBytes(dir / "other.bmp") == Converted("other.moe"));
}

// More command-line files than one thread looks at before the batch begins: what is learnt
// of them is the same as of a few. The input named like an output, last in the list, is
// kept; the first folder in the command line's order is the one refused.
TEST_F(BatchTest, ManyInputsAreLookedAtAsAFewAre) {
    Args args = {"-j", "4"};
    for (int i = 0; i < 1500; ++i) {
        args.push_back(Cat("p", i, ".moe"));
        WritePicture(args.back());
    }
    WritePicture("p1499.bmp");  // MOE data where the last input's output would go
    const Bytes kept = ReadBytes(dir / "p1499.bmp");
    args.push_back("p1499.bmp");
    const Moe2BmpRun run = Run(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "moe2bmp: p1499.moe: the output file would replace one of the input files\n"
              "moe2bmp: p1499.bmp: the output file would replace one of the input files\n");
    EXPECT_TRUE(ReadBytes(dir / "p1499.bmp") == kept);
    EXPECT_TRUE(ReadBytes(dir / "p0.bmp") == Converted("p0.moe"));

    fs::create_directory(dir / "sub1");
    fs::create_directory(dir / "sub0");
    args.insert(args.begin() + 1000, "sub1");
    args.insert(args.begin() + 1200, "sub0");
    const Moe2BmpRun refused = Run(args);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')),
              "moe2bmp: sub1: a folder; use -r to convert the files under it");
}

TEST_F(BatchTest, ThreadsThatCannotStartLeaveTheOutcomeAlone) {
#ifdef _WIN32
    GTEST_SKIP() << "the child's stack limit is set with setrlimit, which Windows has not";
#else
    // Every new thread would need a stack larger than the address space.
    const auto noThreads = [] {
        const rlimit huge = {rlim_t{1} << 50, RLIM_INFINITY};
        ::setrlimit(RLIMIT_STACK, &huge);
    };
    Args args = {"-j", "8"};
    for (int k = 0; k < 20; ++k) {
        WritePicture(Cat("f", k, ".moe"));
        args.push_back(Cat("f", k, ".moe"));
    }
    const Moe2BmpRun run = RunMoe2Bmp(args, dir.Path(), Stderr::File, noThreads);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out + run.err, "");
    for (int k = 0; k < 20; ++k) {
        EXPECT_TRUE(ReadBytes(dir / Cat("f", k, ".bmp")) == Converted(Cat("f", k, ".moe")));
    }
#endif
}

}  // namespace
