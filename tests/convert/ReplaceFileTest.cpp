// SPDX-License-Identifier: MIT
// The order of ReplaceFile's calls: what the folder holds between them, and what happens
// when the folder changes in between (another program's file appearing or going).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/Unprivileged.h"
#endif

#include <functional>
#include <string>

#include "convert/ReplaceFile.h"
#include "convert/ReplaceFileSeam.h"
#include "convert/platform/FileStatus.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
namespace fs = std::filesystem;

// What the test does at each step; set by the test, cleared with the fixture.
std::function<bool(ReplaceStep)> atStep;

bool AtStep(ReplaceStep step, const FileAt&) {
    return atStep ? atStep(step) : true;
}

#ifndef _WIN32
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}
#endif

class ReplaceFileTest : public ::testing::Test {
  protected:
    void SetUp() override { SetReplaceStepHook(AtStep); }
    void TearDown() override {
        SetReplaceStepHook(nullptr);
        atStep = nullptr;
    }

    ConvertResult Write(const OutputFile& at) {
        iovec piece = {bytes.data(), bytes.size()};
        return ReplaceFile(at, std::span(&piece, 1));
    }

    // Whether this folder's file system makes unnamed files (Windows has none).
    bool HasUnnamedFiles() const {
#ifdef _WIN32
        return false;
#else
        const int fd = ::open(dir.Path().c_str(), O_TMPFILE | O_WRONLY, 0600);
        if (fd < 0) {
            return false;
        }
        ::close(fd);
        return true;
#endif
    }

    TempDir dir;
    fs::path target = dir / "out.bmp";
    Bytes bytes = Bytes(100, 0x5A);
};

// While the bytes are written, an unnamed file shows in no folder list; the named file of
// the fallback does, and goes with every outcome.
TEST_F(ReplaceFileTest, TheTemporaryFileIsUnnamedWhereItCanBeAndNamedOnlyAsAFallback) {
    if (!HasUnnamedFiles()) {
        GTEST_SKIP() << "the file system of " << dir.Path() << " makes no unnamed files";
    }
    std::vector<std::string> whileWritten;
    bool unnamed = true;
    atStep = [&](ReplaceStep step) {
        if (step == ReplaceStep::Written) {
            whileWritten = dir.Names();
        }
        return step != ReplaceStep::CreatingUnnamed || unnamed;
    };
    ASSERT_TRUE(Write(target).Ok());
    EXPECT_EQ(whileWritten, std::vector<std::string>{});
    EXPECT_EQ(ReadBytes(target), bytes);

    unnamed = false;
    WriteBytes(target, Bytes(7, 1));
    ASSERT_TRUE(Write(target).Ok());
    ASSERT_EQ(whileWritten.size(), 2u);
    EXPECT_TRUE(whileWritten[0].starts_with(".bmpconv-")) << whileWritten[0];
    EXPECT_EQ(ReadBytes(target), bytes);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.bmp"});

    // A failure after the named file was written removes it.
    fs::remove(target);
    fs::create_directory(target);
    WriteBytes(target / "inside", {1});
    EXPECT_EQ(Write(target), (ConvertResult{ConvertStatus::OutputNotCreated, EISDIR}));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.bmp"});
    EXPECT_TRUE(fs::is_directory(target));
}

#ifndef _WIN32
// The complete file is offered the target's name first and only then is what stands there
// looked at: whatever another program puts there in between is what counts. The same
// whether the unnamed file is linked by its descriptor or, as older kernels need, through
// /proc.
TEST_F(ReplaceFileTest, AChangeBetweenTheLinkAttemptAndTheLookAtTheTargetIsSeen) {
    if (!HasUnnamedFiles()) {
        GTEST_SKIP() << "the file system of " << dir.Path() << " makes no unnamed files";
    }
    const Bytes theirs(40, 0x21);
    const fs::path elsewhere = dir / "elsewhere";
    struct Case {
        const char* what;
        std::function<void()> change;  // done once, right after the first link attempt
        ConvertStatus status;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"the file there goes: the name is taken afresh", [&] { fs::remove(target); },
         ConvertStatus::Ok, [&] { EXPECT_EQ(ReadBytes(target), bytes); }},
        {"a read-only file takes its place: left alone",
         [&] {
             fs::remove(target);
             WriteBytes(target, theirs);
             ::chmod(target.c_str(), 0444);
         },
         ConvertStatus::TargetReadOnly,
         [&] {
             EXPECT_EQ(ReadBytes(target), theirs);
             EXPECT_EQ(ModeOf(target), 0444u);
         }},
        {"a file of other permissions takes its place: they are kept",
         [&] {
             fs::remove(target);
             WriteBytes(target, theirs);
             ::chmod(target.c_str(), 0604);
         },
         ConvertStatus::Ok,
         [&] {
             EXPECT_EQ(ReadBytes(target), bytes);
             EXPECT_EQ(ModeOf(target), 0604u);
         }},
        {"a link takes its place: replaced, not written through",
         [&] {
             fs::remove(target);
             fs::create_symlink(elsewhere, target);
         },
         ConvertStatus::Ok,
         [&] {
             EXPECT_FALSE(fs::is_symlink(target));
             EXPECT_EQ(ReadBytes(target), bytes);
             EXPECT_EQ(ReadBytes(elsewhere), theirs);
         }},
        {"a folder takes its place: left alone",
         [&] {
             fs::remove(target);
             fs::create_directory(target);
         },
         ConvertStatus::OutputNotCreated, [&] { EXPECT_TRUE(fs::is_directory(target)); }},
    };
    ::chmod(dir.Path().c_str(), 0777);  // the unprivileged child writes here
    for (const bool byDescriptor : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (byDescriptor ? "" : ", linked through /proc"));
            fs::remove_all(target);
            WriteBytes(elsewhere, theirs);
            WriteBytes(target, Bytes(9, 0x09));
            ::chmod(target.c_str(), 0666);
            ::chmod(elsewhere.c_str(), 0666);
            bool changed = false;
            atStep = [&](ReplaceStep step) {
                if (step == ReplaceStep::LinkAttempted && !changed) {
                    changed = true;
                    c.change();
                }
                return step != ReplaceStep::LinkingByDescriptor || byDescriptor;
            };
            // As nobody when root, whom a read-only file does not stop.
            const int status = RunUnprivileged([&] {
                return static_cast<int>(Write(target).status) == static_cast<int>(c.status);
            });
            EXPECT_EQ(status, 1);
            c.check();
            std::vector<std::string> names = dir.Names();
            EXPECT_EQ(names, (std::vector<std::string>{"elsewhere", "out.bmp"}));
        }
    }
}
#else
TEST_F(ReplaceFileTest, AChangeBetweenTheLinkAttemptAndTheLookAtTheTargetIsSeen) {
    GTEST_SKIP() << "Windows has no unnamed files to link; its named file's steps are tested in "
                    "tests/windows";
}
#endif

// What the guard keeps is left as it is; a link to it is only a name, and is replaced.
TEST_F(ReplaceFileTest, TheGuardKeepsTheFilesItNames) {
    struct KeepOne : ReplaceGuard {
        FileId kept;
        bool MayReplace(FileId existing) const override { return !(existing == kept); }
    } guard;
    const Bytes input(30, 0x30);
    WriteBytes(dir / "input.moe", input);
    FileStatus status;
    ASSERT_EQ(LookAt(dir / "input.moe", true, status), 0);
    guard.kept = status.id;

    fs::create_hard_link(dir / "input.moe", target);
    EXPECT_EQ(Write(OutputFile(target, &guard)).status, ConvertStatus::TargetIsInput);
    EXPECT_EQ(ReadBytes(target), input);

    fs::remove(target);
    std::error_code error;
    fs::create_symlink("input.moe", target, error);
    if (error) {
        GTEST_SKIP() << "no symbolic link can be made here: " << error.message();
    }
    EXPECT_TRUE(Write(OutputFile(target, &guard)).Ok());
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(ReadBytes(dir / "input.moe"), input);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"input.moe", "out.bmp"}));
}

}  // namespace
