// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Unprivileged.h"
#endif

#include <cstdio>
#include <random>

#include "convert/ConvertFile.h"
#include "support/BmpReference.h"
#include "support/MoeEncoder.h"
#include "support/SystemErrors.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
namespace fs = std::filesystem;

// Runs ConvertFile on files made in a temporary folder and checks three things: the status it
// returns, the bytes of the BMP, and which names are left in the folder, which shows up stray
// output or temporary files. Inputs are either encoded from generated pictures and compared with
// the reference BMP, or written code by code where exact bytes matter. Tests that need POSIX
// permissions or Linux mounts have skipping twins of the same name for Windows.
class ConvertFileTest : public ::testing::Test {
  protected:
    // Declared first, because members are initialised in this order and both paths below are built
    // from it.
    TempDir dir;
    fs::path source = dir / "in.moe";
    fs::path target = dir / "out.bmp";
};

TEST_F(ConvertFileTest, WritesTheExactBmpForEachSize) {
    std::mt19937 random(1);
    struct Size {
        int width, height;
        // A BMP here is 54 bytes of headers plus rows filled up to a multiple of 4. For 3 × 2 a
        // row is 9 bytes, stored as 12, so 54 + 2 · 12 = 78; for 5 × 7 it is 15, stored as 16, so
        // 54 + 7 · 16 = 166.
        std::size_t fileBytes;
    };
    for (const Size size : {Size{1, 1, 58}, Size{3, 2, 78}, Size{2, 3, 78}, Size{5, 7, 166},
                            Size{639, 1, 1974}, Size{640, 480, 921654}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const auto texture = static_cast<Texture>(size.width % 3);
        const Picture picture = MakePicture(size.width, size.height, texture, random);
        WriteBytes(source, EncodeMoe(picture));
        // The target is the same for each size, so from the second one on this also replaces an
        // existing file.
        ASSERT_EQ(ConvertFile(source, target).status, ConvertStatus::Ok);
        const Bytes written = ReadBytes(target);
        EXPECT_EQ(written.size(), size.fileBytes);
        EXPECT_TRUE(written == ExpectedBmp(picture));
    }
}

// The code 0x86 is followed by six pixels as they are, 18 bytes, which fill the picture exactly.
TEST_F(ConvertFileTest, StoresRowsBottomUpWithZeroFill) {
    // 3 × 2: stored row 0 is picture row 1, each row 9 pixel bytes and 3 fill bytes.
    WriteBytes(
        source,
        MoeFile(3, 2, {0x86, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    ASSERT_EQ(ConvertFile(source, target).status, ConvertStatus::Ok);
    const Bytes written = ReadBytes(target);
    ASSERT_EQ(written.size(), 78u);
    // Skips the headers: 78 - 54 leaves 24 bytes, two stored rows of 12.
    const Bytes rows(written.begin() + 54, written.end());
    EXPECT_EQ(rows, (Bytes{10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0,  //
                           1,  2,  3,  4,  5,  6,  7,  8,  9,  0, 0, 0}));
}

// The code 0x82 announces two pixels but the file ends after one; that still counts as a picture,
// so the status is Ok.
TEST_F(ConvertFileTest, CutOffStreamLeavesTheRestBlack) {
    // Only the first pixel of a 2 × 1 picture is in the file.
    WriteBytes(source, MoeFile(2, 1, {0x82, 9, 8, 7}));
    ASSERT_EQ(ConvertFile(source, target).status, ConvertStatus::Ok);
    const Bytes written = ReadBytes(target);
    // The row has 6 pixel bytes and 2 fill bytes: three zeros are the absent second pixel, the
    // last two the fill.
    EXPECT_EQ(Bytes(written.begin() + 54, written.end()), (Bytes{9, 8, 7, 0, 0, 0, 0, 0}));
}

TEST_F(ConvertFileTest, RefusesFilesThatAreNoPicture) {
    struct Case {
        const char* name;
        Bytes file;
        ConvertResult result;
    };
    // The first three are shorter than the 4-byte header. The others have a whole header and a
    // valid pixel, so the size alone is the reason to refuse: 0, one past the 640 × 480 canvas,
    // and the largest 16-bit value.
    const Case cases[] = {
        {"empty", {}, {ConvertStatus::SourceEmpty}},
        {"1 byte", {0x01}, {ConvertStatus::SourceTooShort}},
        {"3 bytes", {0x01, 0x00, 0x01}, {ConvertStatus::SourceTooShort}},
        {"width 0", MoeFile(0, 1, {0x01, 1, 2, 3}), {ConvertStatus::NotAPicture}},
        {"height 0", MoeFile(1, 0, {0x01, 1, 2, 3}), {ConvertStatus::NotAPicture}},
        {"width 641", MoeFile(641, 1, {0x01, 1, 2, 3}), {ConvertStatus::NotAPicture}},
        {"height 481", MoeFile(1, 481, {0x01, 1, 2, 3}), {ConvertStatus::NotAPicture}},
        {"width and height 0xFFFF",
         MoeFile(0xFFFF, 0xFFFF, {0x01, 1, 2, 3}),
         {ConvertStatus::NotAPicture}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(source, c.file);
        EXPECT_EQ(ConvertFile(source, target), c.result);
        // Neither a target nor a temporary file may be left by a refusal.
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.moe"});
    }
}

TEST_F(ConvertFileTest, RefusesSourcesThatCannotBeOpened) {
    EXPECT_EQ(ConvertFile(dir / "missing.moe", target),
              (ConvertResult{ConvertStatus::SourceNotOpened, kNoSuchFile}));
    fs::create_directory(dir / "folder.moe");
    EXPECT_EQ(ConvertFile(dir / "folder.moe", target).status, ConvertStatus::SourceIsFolder);
#ifdef _WIN32
    // Windows has no FIFOs in folders; a device is what is not a regular file there.
    EXPECT_EQ(ConvertFile("NUL", target).status, ConvertStatus::SourceNotRegular);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder.moe"}));
#else
    // A plain blocking open of a FIFO without a writer would wait for one, so that this test ends
    // at all shows that ConvertFile does not.
    ASSERT_EQ(::mkfifo((dir / "pipe.moe").c_str(), 0600), 0);
    EXPECT_EQ(ConvertFile(dir / "pipe.moe", target).status, ConvertStatus::SourceNotRegular);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder.moe", "pipe.moe"}));
#endif
}

// The errno texts; Windows words its own (ErrorTextTest).
#ifndef _WIN32
TEST(Describe, GivesTheReasonInTheSystemsWords) {
    // Where a system error number is part of the message, its text follows a colon. The read-only
    // case has a number too, but its own words already say it all and nothing is added.
    const std::pair<ConvertResult, std::string> cases[] = {
        {{ConvertStatus::SourceNotOpened, EACCES}, "cannot open the file: Permission denied"},
        {{ConvertStatus::SourceNotOpened, ENOENT},
         "cannot open the file: No such file or directory"},
        {{ConvertStatus::SourceIsFolder}, "is a folder"},
        {{ConvertStatus::SourceEmpty}, "the file is empty"},
        {{ConvertStatus::OutputNotCreated, EROFS},
         "cannot create the output file: Read-only file system"},
        {{ConvertStatus::TargetReadOnly, EACCES}, "the existing file is read-only"},
        {{ConvertStatus::WriteFailed, ENOSPC},
         "writing the output file failed: No space left on device"},
    };
    for (const auto& [result, text] : cases) {
        EXPECT_EQ(Describe(result), text);
    }
}

mode_t ModeOf(const fs::path& path) {
    // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
    // sticky bits. A file that cannot be looked up gives 0, which matches none of the modes
    // expected here.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A new file gets the permissions of any new file; a replaced one keeps its own.
TEST_F(ConvertFileTest, NewFilesGetTheUmasksPermissionsReplacedOnesKeepTheirs) {
    // With this mask a new file gets 0666 less 027, which is 0640. The mask belongs to the whole
    // process, so the old one is put back at the end for the tests that follow.
    const mode_t oldMask = ::umask(027);
    WriteBytes(source, MoeFile(1, 1, {0x01, 1, 2, 3}));
    EXPECT_EQ(ConvertFile(source, target).status, ConvertStatus::Ok);
    EXPECT_EQ(ModeOf(target), 0640u);
    // None of these is 0640, so a replacement that simply got a new file's permissions would fail
    // each time.
    for (const mode_t mode : {0600u, 0604u, 0666u}) {
        // Longer than the 58 bytes of the new BMP, so that old bytes left at the end would show in
        // the size.
        WriteBytes(target, Bytes(5000, 0xEE));
        ::chmod(target.c_str(), mode);
        EXPECT_EQ(ConvertFile(source, target).status, ConvertStatus::Ok);
        EXPECT_EQ(ReadBytes(target).size(), 58u);
        EXPECT_EQ(ModeOf(target), mode);
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.moe", "out.bmp"}));
    ::umask(oldMask);
}

// What a user may not touch stays as it is, with the system's reason.
TEST_F(ConvertFileTest, RespectsTheUsersProtections) {
    WriteBytes(source, MoeFile(1, 1, {0x01, 1, 2, 3}));
    WriteBytes(dir / "secret.moe", MoeFile(1, 1, {0x01, 1, 2, 3}));
    ::chmod((dir / "secret.moe").c_str(), 0);
    const Bytes old(300, 0x33);
    WriteBytes(dir / "kept.bmp", old);
    ::chmod((dir / "kept.bmp").c_str(), 0444);
    fs::create_directory(dir / "closed");
    ::chmod((dir / "closed").c_str(), 0555);
    ::chmod(dir.Path().c_str(), 0777);
    // Permission bits do not hold root back, so the calls run without privileges. The folder
    // itself is open to everyone, so each refusal comes from the file or subfolder under test.
    const int status = RunUnprivileged([&] {
        // Replacing a file by a rename needs write permission on its folder only, which is given
        // here; the refusal for kept.bmp has to come from the file's own mode.
        const bool ok =
            ConvertFile(dir / "secret.moe", dir / "s.bmp") ==
                ConvertResult{ConvertStatus::SourceNotOpened, EACCES} &&
            ConvertFile(source, dir / "kept.bmp").status == ConvertStatus::TargetReadOnly &&
            ConvertFile(source, dir / "closed" / "out.bmp") ==
                ConvertResult{ConvertStatus::OutputNotCreated, EACCES};
        return ok ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(dir / "kept.bmp"), old);
    EXPECT_EQ(ModeOf(dir / "kept.bmp"), 0444u);
    // No s.bmp: an unreadable source leads to no output.
    EXPECT_EQ(dir.Names(),
              (std::vector<std::string>{"closed", "in.moe", "kept.bmp", "secret.moe"}));
    EXPECT_TRUE(fs::is_empty(dir / "closed"));
}
#else
TEST(Describe, GivesTheReasonInTheSystemsWords) {
    GTEST_SKIP() << "the texts checked are the C library's; ErrorTextTest checks Windows's";
}

TEST_F(ConvertFileTest, NewFilesGetTheUmasksPermissionsReplacedOnesKeepTheirs) {
    GTEST_SKIP() << "Windows has no umask or permission bits (its read-only attribute is "
                    "tested in tests/windows)";
}

TEST_F(ConvertFileTest, RespectsTheUsersProtections) {
    GTEST_SKIP() << "the tests run as one user on Windows (wine has no others)";
}
#endif

// The picture is complete within its first kilobytes; gigabytes of padding after it are
// never read (the benchmark shows the time and memory this takes).
TEST_F(ConvertFileTest, ReadsNoFurtherThanThePictureGoes) {
    std::mt19937 random(3);
    const Picture picture = MakePicture(640, 480, Texture::Noise, random);
    WriteBytes(source, EncodeMoe(picture));
    // Growing the file fills it with zeros, which common file systems store as a hole, so the disk
    // need not hold 4 GiB. The shift is done in 64 bits, as the size does not fit in 32.
    fs::resize_file(source, std::uintmax_t{4} << 30);
    ASSERT_EQ(ConvertFile(source, target).status, ConvertStatus::Ok);
    EXPECT_TRUE(ReadBytes(target) == ExpectedBmp(picture));
}

// A file given up while it is read leaves nothing behind, and an existing target as it was.
TEST_F(ConvertFileTest, AbandonedFilesLeaveNothing) {
    std::mt19937 random(4);
    WriteBytes(source, EncodeMoe(MakePicture(640, 480, Texture::Noise, random)));
    const Bytes old(10, 0x10);
    WriteBytes(target, old);
    // Set before the call, so the outcome does not depend on timing.
    const std::atomic<bool> abandon = true;
    EXPECT_EQ(ConvertFile(source, target, &abandon).status, ConvertStatus::Cancelled);
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.moe", "out.bmp"}));
}

TEST_F(ConvertFileTest, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
    const Bytes kept(100, 0x42);
    WriteBytes(dir / "elsewhere.bin", kept);
    std::error_code error;
    // The overload with an error code does not throw, so a system that refuses links, as Windows
    // may without the privilege, leads to a skip and not a failure.
    fs::create_symlink(dir / "elsewhere.bin", target, error);
    if (error) {
        GTEST_SKIP() << "no symbolic link can be made here: " << error.message();
    }
    WriteBytes(source, MoeFile(1, 1, {0x01, 1, 2, 3}));
    ASSERT_EQ(ConvertFile(source, target).status, ConvertStatus::Ok);
    // Asks about the name itself without following a link: a regular file must have taken the
    // link's place, and the file it pointed to keeps its 100 bytes.
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(ReadBytes(target).size(), 58u);
    EXPECT_EQ(ReadBytes(dir / "elsewhere.bin"), kept);
}

TEST_F(ConvertFileTest, ReportsATargetThatCannotBeCreated) {
    WriteBytes(source, MoeFile(1, 1, {0x01, 1, 2, 3}));
    EXPECT_EQ(ConvertFile(source, dir / "no-such-folder" / "out.bmp").status,
              ConvertStatus::OutputNotCreated);
    fs::create_directory(target);
    // An empty folder could be removed to make room for the output; with a file inside it, that
    // would fail.
    WriteBytes(target / "inside", {1});
    EXPECT_EQ(ConvertFile(source, target).status, ConvertStatus::OutputNotCreated);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.moe", "out.bmp"}));
}

#ifndef _WIN32
// Fills a tiny tmpfs in a mount namespace of a child process of its own, so the write
// fails part way. Exits 0 on success, 1 on a failed check, 77 where no tmpfs can be made.
int DiskFullChild(const fs::path& source, const fs::path& mountPoint) {
    // The order matters: first a mount namespace of its own, then all mounts made private so that
    // nothing spreads to the system's, and only then the tmpfs. It goes away with the namespace
    // when the child ends.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
        return 77;
    }
    // The old target's 1000 bytes fit in the 64 KiB, but the new BMP of 921654 bytes does not, so
    // space runs out during the writing.
    const Bytes old(1000, 0x77);
    WriteBytes(mountPoint / "out.bmp", old);
    const ConvertResult result = ConvertFile(source, mountPoint / "out.bmp");
    int failures = 0;
    // Failed expectations in a forked child would not reach the parent's test result, so they are
    // counted for the exit code and named on stderr.
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "disk full: %s\n", what);
            ++failures;
        }
    };
    check(result.status == ConvertStatus::WriteFailed, "the result is WriteFailed");
    check(ReadBytes(mountPoint / "out.bmp") == old, "the old target is unchanged");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(mountPoint))
        ++entries;
    // The one entry is the old out.bmp itself.
    check(entries == 1, "no temporary file is left");
    return failures == 0 ? 0 : 1;
}

TEST_F(ConvertFileTest, DiskFullLeavesTheOldTargetAndNoTemporaryFile) {
    std::mt19937 random(2);
    // The source lies outside the small file system, so it takes none of its space.
    WriteBytes(source, EncodeMoe(MakePicture(640, 480, Texture::Noise, random)));
    fs::create_directory(dir / "small");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Leaves by _exit, so the child's copy of the fixture is not destroyed and the exit handlers
    // inherited from the test program do not run; both are the parent's business.
    if (child == 0) {
        ::_exit(DiskFullChild(source, dir / "small"));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, and fails the test here.
    ASSERT_TRUE(WIFEXITED(status));
    // Being unable to mount, for want of privileges for instance, says nothing about ConvertFile,
    // so the test is skipped.
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#else
TEST_F(ConvertFileTest, DiskFullLeavesTheOldTargetAndNoTemporaryFile) {
    GTEST_SKIP() << "a small file system is mounted in a Linux mount namespace; Windows "
                    "has no such thing for a test to make";
}
#endif

}  // namespace
