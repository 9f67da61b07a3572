// SPDX-License-Identifier: MIT
// -r over trees made to fool a walk: a bind mount looping back, folders swapped for links
// while the walk runs, hidden folders, a tree deeper than any path.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <climits>
#include <random>
#include <thread>

#include "RunMoe2Bmp.h"
#include "support/Cat.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
namespace fs = std::filesystem;

class WalkTest : public ::testing::Test {
  protected:
    void WritePicture(const std::string& name) { WriteNoiseMoe(dir / name, 3, 2, random); }
    Bytes Converted(const fs::path& source) { return ReferenceBmp(source, reference.Path()); }

    std::mt19937 random{5};
    TempDir dir;
    TempDir reference;
};

// d/loop is d itself again; walked as a folder of its own, it would be walked for ever.
TEST_F(WalkTest, AFolderThatLoopsBackIsReportedOnceAndNotEntered) {
    WritePicture("d/a.moe");
    WritePicture("d/sub/b.moe");
    fs::create_directory(dir / "d/sub/loop");
    const fs::path d = dir / "d";
    const fs::path loop = dir / "d/sub/loop";
    fs::create_directory(dir / "out");
    const Moe2BmpRun run =
        RunMoe2Bmp({"-v", "-r", "-o", "out", "d"}, dir.Path(), Stderr::File, BindMount(d, loop));
    if (run.status == kNoBindMount) {
        GTEST_SKIP() << kNoBindMountHere;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "moe2bmp: d/sub/loop: the same folder as d, which holds it (a loop): not entered\n");
    EXPECT_EQ(run.out,
              "d/a.moe -> out/a.bmp\nd/sub/b.moe -> out/sub/b.bmp\n"
              "2 converted, 1 failed, 0 left alone\n");
    EXPECT_EQ(NamesIn(dir / "out"), (std::vector<std::string>{"a.bmp", "sub"}));
    EXPECT_EQ(NamesIn(dir / "out/sub"), std::vector<std::string>{"b.bmp"});
}

// The walk is held up where it reports a file (standard output, a pipe nobody reads), in
// the middle of d/a; meanwhile d/a and d/b are moved away and links to another folder put
// in their place. Nothing is read from or written into that folder.
TEST_F(WalkTest, FoldersSwappedForLinksWhileTheWalkRunsAreNotFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "folders are swapped for links, which need a privilege on Windows";
#else
    constexpr int kFiles = 1000;  // far more "-v" lines than a pipe and a stdio buffer hold
    for (int i = 0; i < kFiles; ++i) {
        WritePicture(Cat("d/a/p", 10000 + i, ".moe"));
    }
    WritePicture("d/b/q.moe");
    WritePicture("other/p10000.moe");
    WritePicture("other/q.moe");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::fcntl(ends[0], F_SETPIPE_SZ, 4096);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ends[0]);
        if (::dup2(ends[1], STDOUT_FILENO) < 0 || ::chdir(dir.Path().c_str()) != 0) {
            ::_exit(126);
        }
        ::execl(MOE2BMP_PATH, MOE2BMP_PATH, "-j", "1", "-v", "-r", "d", nullptr);
        ::_exit(127);
    }
    ::close(ends[1]);
    // Held up once the pipe is full.
    int capacity = ::fcntl(ends[0], F_GETPIPE_SZ);
    int queued = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((::ioctl(ends[0], FIONREAD, &queued) != 0 || queued < capacity) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_EQ(queued, capacity) << "moe2bmp never filled the pipe";
    ASSERT_FALSE(fs::exists(dir / Cat("d/a/p", 10000 + kFiles - 1, ".bmp")));
    fs::rename(dir / "d/a", dir / "d/moved-a");
    fs::rename(dir / "d/b", dir / "d/moved-b");
    fs::create_directory_symlink("../other", dir / "d/a");
    fs::create_directory_symlink("../other", dir / "d/b");
    std::string out;
    char piece[4096];
    for (ssize_t got; (got = ::read(ends[0], piece, sizeof piece)) > 0;) {
        out.append(piece, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(NamesIn(dir / "other"), (std::vector<std::string>{"p10000.moe", "q.moe"}));
    EXPECT_EQ(NamesIn(dir / "d/moved-b"), std::vector<std::string>{"q.moe"});
    EXPECT_EQ(NamesIn(dir / "d/moved-a").size(), std::size_t{2 * kFiles});
    for (const int i : {0, kFiles - 1}) {
        const std::string bmp = Cat("d/moved-a/p", 10000 + i, ".bmp");
        EXPECT_TRUE(ReadBytes(dir / bmp) == Converted(dir / Cat("d/moved-a/p", 10000 + i, ".moe")))
            << bmp;
    }
    // Each file shown by the path it was found at.
    EXPECT_TRUE(out.ends_with(Cat("d/a/p", 10000 + kFiles - 1, ".moe -> d/a/p", 10000 + kFiles - 1,
                                  ".bmp\n", kFiles, " converted, 0 failed, 0 left alone\n")))
        << out.substr(out.size() - 100);
#endif
}

TEST_F(WalkTest, HiddenFoldersAreNotEntered) {
    WritePicture("d/a.moe");
    WritePicture("d/.cache/b.moe");
    WritePicture("d/.git/sub/c.moe");
    const Moe2BmpRun run = RunMoe2Bmp({"-v", "-r", "d"}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "d/a.moe -> d/a.bmp\n1 converted, 0 failed, 0 left alone\n");
    EXPECT_EQ(NamesIn(dir / "d/.cache"), std::vector<std::string>{"b.moe"});
    EXPECT_EQ(NamesIn(dir / "d/.git/sub"), std::vector<std::string>{"c.moe"});
}

#ifndef _WIN32
// Opens (making it when `make`) the chain of `depth` folders "dd" below `fd`; the
// innermost's descriptor, or -1.
int Descend(int fd, int depth, bool make) {
    int current = ::dup(fd);
    for (int i = 0; i < depth && current >= 0; ++i) {
        if (make) {
            ::mkdirat(current, "dd", 0777);
        }
        const int next = ::openat(current, "dd", O_RDONLY | O_DIRECTORY);
        ::close(current);
        current = next;
    }
    return current;
}

void RemoveBelow(int fd) {
    const int copy = ::dup(fd);
    DIR* stream = ::fdopendir(copy);
    ASSERT_NE(stream, nullptr);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(stream)) {
        if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..") {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(stream);
    for (const std::string& name : names) {
        if (::unlinkat(fd, name.c_str(), 0) != 0) {
            const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            ASSERT_GE(inner, 0) << name;
            RemoveBelow(inner);
            ::close(inner);
            ASSERT_EQ(::unlinkat(fd, name.c_str(), AT_REMOVEDIR), 0) << name;
        }
    }
}

#endif

// 1,500 folders deep: 4,500 bytes of path, more than the system takes in one name, and
// twice as many folders as the soft limit on descriptors; the walk goes by descriptors.
TEST_F(WalkTest, ATreeDeeperThanAnyPathIsMirrored) {
#ifdef _WIN32
    GTEST_SKIP() << "the tree is made and checked with the *at calls of POSIX";
#else
    constexpr int kDepth = 1500;
    const Bytes moe = EncodeMoe(MakePicture(5, 4, Texture::Noise, random));
    WriteBytes(dir / "top.moe", moe);
    const Bytes bmp = Converted(dir / "top.moe");
    fs::create_directory(dir / "d");
    fs::create_directory(dir / "out");
    const int root = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(root, 0);
    const int d = ::openat(root, "d", O_RDONLY | O_DIRECTORY);
    const int bottom = Descend(d, kDepth, true);
    ASSERT_GE(bottom, 0);
    const int file = ::openat(bottom, "x.moe", O_WRONLY | O_CREAT, 0666);
    ASSERT_EQ(::write(file, moe.data(), moe.size()), static_cast<ssize_t>(moe.size()));
    ::close(file);
    ::close(bottom);

    const Moe2BmpRun run = RunMoe2Bmp({"-v", "-r", "-o", "out", "d"}, dir.Path(), Stderr::File, [] {
        rlimit files{};
        ::getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 1024);
        ::setrlimit(RLIMIT_NOFILE, &files);
    });
    EXPECT_EQ(run.status, 0) << run.err.substr(0, 300);
    std::string below;
    for (int i = 0; i < kDepth; ++i) {
        below += "dd/";
    }
    EXPECT_TRUE(run.out == "d/" + below + "x.moe -> out/" + below +
                               "x.bmp\n1 converted, 0 failed, 0 left alone\n")
        << run.out.substr(0, 300);
    const int out = ::openat(root, "out", O_RDONLY | O_DIRECTORY);
    const int mirrored = Descend(out, kDepth, false);
    ASSERT_GE(mirrored, 0);
    const int written = ::openat(mirrored, "x.bmp", O_RDONLY);
    ASSERT_GE(written, 0);
    Bytes got(bmp.size() + 1);
    EXPECT_EQ(::read(written, got.data(), got.size()), static_cast<ssize_t>(bmp.size()));
    got.resize(bmp.size());
    EXPECT_TRUE(got == bmp);
    for (const int fd : {written, mirrored}) {
        ::close(fd);
    }
    RemoveBelow(d);
    RemoveBelow(out);
    for (const int fd : {out, d, root}) {
        ::close(fd);
    }
#endif
}

}  // namespace
