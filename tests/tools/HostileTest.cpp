// SPDX-License-Identifier: MIT
// moe2bmp under the conditions users and scripts put it in: standard descriptors closed,
// a reader that goes away, names made to fool a terminal, a signal in the middle of a batch.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "RunMoe2Bmp.h"
#include "convert/ConvertFile.h"
#include "convert/OutputName.h"
#include "support/Cat.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
namespace fs = std::filesystem;
using Args = std::vector<std::string>;

class HostileTest : public ::testing::Test {
  protected:
    // Writes picture `name` and keeps the BMP the window's run makes of it.
    void WritePicture(const std::string& name, int width = 31, int height = 7) {
        WriteNoiseMoe(dir / name, width, height, random);
        ASSERT_TRUE(ConvertFile(dir / name, reference / BmpFileName(name)).Ok());
    }

    // Every BMP in `folder` is the reference's, byte for byte, and nothing else is there.
    void ExpectOnlyCompleteBmps(const fs::path& folder) {
        for (const std::string& name : NamesIn(folder)) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(fs::exists(reference / name)) << "a file that is no finished BMP";
            EXPECT_TRUE(ReadBytes(folder / name) == ReadBytes(reference / name));
        }
    }

    std::mt19937 random{21};
    TempDir dir;
    TempDir reference;
};

// With descriptor 2 closed, the first file opened would take its number and receive the
// failure lines meant for standard error.
TEST_F(HostileTest, ClosedStandardDescriptorsNeverReceiveFileData) {
#ifdef _WIN32
    GTEST_SKIP() << "a child's descriptors are closed between fork and exec, which Windows has "
                    "not; EnsureStandardDescriptors has its own test there";
#else
    Args args = {"-j", "8"};
    for (int i = 0; i < 40; ++i) {
        const std::string name = Cat(i % 2 ? "e" : "g", i, ".moe");
        if (i % 2) {
            WriteBytes(dir / name, {});
        } else {
            WritePicture(name);
        }
        args.push_back(name);
    }
    for (const int closed : {0, 1, 2}) {
        SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
        for (const std::string& name : NamesIn(dir.Path())) {
            if (name.ends_with(".bmp")) {
                fs::remove(dir / name);
            }
        }
        const Moe2BmpRun run =
            RunMoe2Bmp(args, dir.Path(), Stderr::File, [closed] { ::close(closed); });
        EXPECT_EQ(run.status, 1);
        for (int i = 0; i < 40; i += 2) {
            const std::string bmp = Cat("g", i, ".bmp");
            EXPECT_TRUE(ReadBytes(dir / bmp) == ReadBytes(reference / bmp)) << bmp;
        }
    }
#endif
}

// `moe2bmp ... 2>&1 | head -1`: standard error stops being read after the first line.
TEST_F(HostileTest, AReaderThatGoesAwayChangesNothingButTheMessages) {
#ifdef _WIN32
    GTEST_SKIP()
        << "the pipe with no reader is made between fork and exec (SIGPIPE); Windows has neither";
#else
    Args args;
    for (int i = 0; i < 200; ++i) {
        const std::string name = Cat("f", i, ".moe");
        if (i % 2) {
            WriteBytes(dir / name, {});
        } else {
            WritePicture(name, 3, 2);
        }
        args.push_back(name);
    }
    const Moe2BmpRun run = RunMoe2Bmp(args, dir.Path(), Stderr::File, [] {
        int ends[2];
        if (::pipe(ends) != 0 || ::dup2(ends[1], STDERR_FILENO) < 0) {
            ::_exit(125);
        }
        ::close(ends[0]);  // nobody will ever read it
        ::close(ends[1]);
        ::signal(SIGPIPE, SIG_DFL);
    });
    EXPECT_EQ(run.status, 1);
    for (int i = 0; i < 200; i += 2) {
        const std::string bmp = Cat("f", i, ".bmp");
        EXPECT_TRUE(ReadBytes(dir / bmp) == ReadBytes(reference / bmp)) << bmp;
    }
    for (const std::string& name : NamesIn(dir.Path())) {
        EXPECT_NE(name.front(), '.') << "a temporary file was left";
    }
#endif
}

TEST_F(HostileTest, NamesCannotForgeLinesOrCommandTheTerminal) {
#ifdef _WIN32
    GTEST_SKIP() << "control characters and bytes that are no UTF-8 cannot stand in Windows names";
#else
    const std::pair<std::string, std::string> names[] = {
        {"fake.moe\nmoe2bmp: x.moe: converted fine",
         "$'fake.moe\\nmoe2bmp: x.moe: converted fine'"},
        {"\x1b]0;owned\a\x1b[31m.moe", "$'\\E]0;owned\\a\\E[31m.moe'"},
        {"caf\xe9.moe", "$'caf\\351.moe'"},
        {"it's\\\t.moe", "$'it\\'s\\\\\\t.moe'"},
        {"\xc2\x9b"
         "2J.moe",
         "$'\\302\\2332J.moe'"},
        {"日本語_ok.moe", "日本語_ok.moe"},
    };
    Args args;
    std::string expected;
    for (const auto& [name, shown] : names) {
        WriteBytes(dir / name, {});
        args.push_back(name);
        expected += "moe2bmp: " + shown + ": the file is empty\n";
    }
    const Moe2BmpRun run = RunMoe2Bmp(args, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, expected);
#endif
}

// More threads than anyone needs: the count is capped, the batch is the same.
TEST_F(HostileTest, AnAbsurdThreadCountConvertsAsUsual) {
    Args args = {"-j", "100000"};
    for (int i = 0; i < 30; ++i) {
        const std::string name = Cat("p", i, ".moe");
        WritePicture(name, 5, 5);
        args.push_back(name);
    }
    const Moe2BmpRun run = RunMoe2Bmp(args, dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (int i = 0; i < 30; ++i) {
        const std::string bmp = Cat("p", i, ".bmp");
        EXPECT_TRUE(ReadBytes(dir / bmp) == ReadBytes(reference / bmp)) << bmp;
    }
}

// A signal while a long file is read: the batch stops, every BMP there is complete, no
// temporary file is left, and the process ends by that very signal.
TEST_F(HostileTest, AnInterruptedBatchLeavesOnlyCompleteFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "the batch is interrupted by POSIX signals; Windows has its console's events";
#else
    // A picture followed by a gigabyte of zero-length runs, written out (holes would be
    // passed over unread): read on to its end, which takes long enough for the signal to
    // come during it.
    {
        WriteBytes(dir / "long.moe", MoeFile(640, 480, {0x01, 1, 2, 3}));
        std::ofstream padding(dir / "long.moe", std::ios::binary | std::ios::app);
        const std::vector<char> zeros(std::size_t{1} << 20, 0);
        for (int i = 0; i < 1024; ++i) {
            padding.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
        }
        ASSERT_TRUE(padding.flush());
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir out;
        Args args = {"-j", "2", "-o", out.Path().string()};
        for (int i = 0; i < 6; ++i) {
            const std::string name = Cat("a", i, ".moe");
            WritePicture(name);
            args.push_back(name);
        }
        args.push_back("long.moe");
        for (int i = 0; i < 6; ++i) {
            const std::string name = Cat("b", i, ".moe");
            WritePicture(name);
            args.push_back(name);
        }
        std::vector<char*> argv = {const_cast<char*>(MOE2BMP_PATH)};
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::chdir(dir.Path().c_str()) != 0) {
                ::_exit(126);
            }
            ::execv(MOE2BMP_PATH, argv.data());
            ::_exit(127);
        }
        // The files before the long one are done once their BMPs are all there.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (NamesIn(out.Path()).size() < 6 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        ASSERT_EQ(::kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_FALSE(fs::exists(out / "long.bmp"));
        ExpectOnlyCompleteBmps(out.Path());
    }
#endif
}

}  // namespace
