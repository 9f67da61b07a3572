// SPDX-License-Identifier: MIT
// Whole trees and long lists: -r, -o mirroring, collisions across folders, -n, --files-from.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <thread>

#include "RunMoe2Bmp.h"
#include "convert/ConvertFile.h"
#include "convert/platform/ErrorText.h"
#include "support/MoeEncoder.h"
#include "support/SystemErrors.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Every regular file below `folder` by its path from there, with its bytes.
[[maybe_unused]] std::map<std::string, Bytes> FilesBelow(const fs::path& folder) {
    std::map<std::string, Bytes> files;
    // The iterator's default options do not follow folder links, so a link left in the output is
    // not walked into and what lies behind it is not taken for output.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // is_regular_file() looks through a link at its target, so the second test is what keeps
        // links to files out of the map.
        if (entry.is_regular_file() && !entry.is_symlink()) {
            files[RelativeText(entry.path(), folder)] = ReadBytes(entry.path());
        }
    }
    return files;
}

// The program runs with `dir` as its working folder, so tests pass and expect relative names. The
// expected pictures are made in `reference`, a folder apart, and so do not turn up in what a test
// lists or converts.
class TreeTest : public ::testing::Test {
  protected:
    // The pictures of a test are drawn one after another from the same generator, so an output
    // made from the wrong source shows in its bytes.
    void WritePicture(const std::string& name) { WriteNoiseMoe(dir / name, 6, 4, random); }

    // Converts within the test's own process to get the bytes the program should write. Each call
    // writes over the same out.bmp, which is why the bytes are handed back and not the path.
    // EXPECT is used because gtest's ASSERT macros need a function returning void.
    Bytes Converted(const std::string& name) {
        EXPECT_TRUE(ConvertFile(dir / name, reference / "out.bmp").Ok()) << name;
        return ReadBytes(reference / "out.bmp");
    }

    Moe2BmpRun Run(const Args& args, const std::function<void()>& beforeExec = {}) {
        return RunMoe2Bmp(args, dir.Path(), Stderr::File, beforeExec);
    }

    // A fixed seed, so a failure comes back with the same pictures.
    std::mt19937 random{13};
    TempDir dir;
    TempDir reference;
};

TEST_F(TreeTest, ATreeIsMirroredUnderTheOutputFolderWithoutFollowingFolderLinks) {
#ifdef _WIN32
    GTEST_SKIP() << "the tree has folder links and the child a umask, which Windows has not";
#else
    for (const char* name :
         {"game/a.moe", "game/B.MOE", "game/ev/c.moe", "game/ev/deep/d.Moe", "other/o.moe"}) {
        WritePicture(name);
    }
    for (const char* hidden : {"game/.h.moe", "game/.moe"}) {  // the window lists neither
        WritePicture(hidden);
    }
    // Neither a file of another kind nor a branch of empty folders may leave a trace in the
    // output.
    WriteBytes(dir / "game/notes.txt", {1, 2, 3});
    fs::create_directories(dir / "game/empty/none");
    fs::create_directory_symlink("../other", dir / "game/link");       // a folder link: not entered
    fs::create_directory_symlink("../other", dir / "game/looks.moe");  // nor converted
    fs::create_symlink("a.moe", dir / "game/same.moe");                // a file link: converted
    fs::create_directory(dir / "out");
    const std::map<std::string, Bytes> expected = {
        {"B.bmp", Converted("game/B.MOE")},
        {"a.bmp", Converted("game/a.moe")},
        {"same.bmp", Converted("game/a.moe")},
        {"ev/c.bmp", Converted("game/ev/c.moe")},
        {"ev/deep/d.bmp", Converted("game/ev/deep/d.Moe")},
    };
    const mode_t umask = 002;  // a mask that 0755 would not give: group write kept
    // The local constant hides the function of the same name, hence `::umask`; being a constant it
    // needs no capture. With four conversions at a time the report must still come in the order of
    // the walk.
    const Moe2BmpRun run =
        Run({"-v", "-j", "4", "-r", "-o", "out", "game"}, [] { ::umask(umask); });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // A folder's files in name order, then its sub-folders in name order.
    EXPECT_EQ(run.out,
              "game/B.MOE -> out/B.bmp\n"
              "game/a.moe -> out/a.bmp\n"
              "game/same.moe -> out/same.bmp\n"
              "game/ev/c.moe -> out/ev/c.bmp\n"
              "game/ev/deep/d.Moe -> out/ev/deep/d.bmp\n"
              "5 converted, 0 failed, 0 left alone\n");
    // Compared inside EXPECT_TRUE so that a failure prints the names and not every byte of the
    // pictures.
    EXPECT_TRUE(FilesBelow(dir / "out") == expected)
        << ::testing::PrintToString(NamesIn(dir / "out"));
    // FilesBelow sees files only; a folder made needlessly and left empty would get past the
    // comparison above, so the two are looked for by name.
    EXPECT_FALSE(fs::exists(dir / "out/link"));
    EXPECT_FALSE(fs::exists(dir / "out/empty"));  // folders only where a file goes
    for (const char* folder : {"out/ev", "out/ev/deep"}) {
        // `struct` is needed because stat names a function as well. The mask 07777 drops the file
        // type but keeps the set-id and sticky bits, so the mode must be exactly 0777 & ~002 =
        // 0775.
        struct stat info {};
        ASSERT_EQ(::stat((dir / folder).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0777u & ~umask) << folder;
    }

    // Without -o each file's output lands beside it; a link given by name is entered.
    fs::create_directory_symlink("game", dir / "named");
    // The path leads through the link to game/ev, so the outputs are looked for under game.
    // game/a.moe lies above the folder named and must stay unconverted.
    const Moe2BmpRun beside = Run({"--recursive", "named/ev"});
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_TRUE(ReadBytes(dir / "game/ev/c.bmp") == expected.at("ev/c.bmp"));
    EXPECT_TRUE(ReadBytes(dir / "game/ev/deep/d.bmp") == expected.at("ev/deep/d.bmp"));
    EXPECT_FALSE(fs::exists(dir / "game/a.bmp"));
#endif
}

TEST_F(TreeTest, CollisionsAcrossFoldersAreNamedAndNamesInOtherLettersAreOtherFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "names in other letters are one file on Windows (Moe2BmpWindowsTest)";
#else
    // x/a.1.moe and x/a.2.moe both lead to out/a.bmp, so there is a collision inside one folder
    // beside those between x and y.
    for (const char* name : {"x/p.moe", "x/s/t.moe", "x/Q.moe", "x/a.1.moe", "x/a.2.moe", "y/p.moe",
                             "y/s/t.moe", "y/q.moe"}) {
        WritePicture(name);
    }
    fs::create_directory(dir / "out");
    // Each folder named is mirrored straight into out, without its own name, which is how
    // x/s/t.moe and y/s/t.moe meet at out/s/t.bmp. With eight at a time the later one in order
    // must win, whichever conversion finishes first.
    const Moe2BmpRun run = Run({"-j", "8", "-r", "-o", "out", "x", "y"});
    // A lost output makes the status 1 even though each picture could be converted.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "moe2bmp: x/a.1.moe: its output out/a.bmp was replaced by x/a.2.moe\n"
              "moe2bmp: x/p.moe: its output out/p.bmp was replaced by y/p.moe\n"
              "moe2bmp: x/s/t.moe: its output out/s/t.bmp was replaced by y/s/t.moe\n");
    // Q.bmp and q.bmp are two files here (the file systems the tests run on keep letter
    // case apart), so both pictures are kept and nothing is lost.
    const std::map<std::string, Bytes> expected = {
        {"Q.bmp", Converted("x/Q.moe")},     {"q.bmp", Converted("y/q.moe")},
        {"a.bmp", Converted("x/a.2.moe")},   {"p.bmp", Converted("y/p.moe")},
        {"s/t.bmp", Converted("y/s/t.moe")},
    };
    // Eight pictures less the three replaced leave five files.
    EXPECT_TRUE(FilesBelow(dir / "out") == expected)
        << ::testing::PrintToString(NamesIn(dir / "out"));
#endif
}

TEST_F(TreeTest, AFolderThatCannotBeMadeFailsTheFilesBelowIt) {
    for (const char* name : {"d/a.moe", "d/sub/b.moe", "d/sub/c.moe", "d/sub/deep/e.moe"}) {
        WritePicture(name);
    }
    fs::create_directory(dir / "out");
    WriteBytes(dir / "out/sub", {1});  // a file where the folder would go
    const Moe2BmpRun run = Run({"-r", "-o", "out", "d"});
    // The system's own wording is asked for, so the expected text holds on each platform.
    const std::string exists = ErrorText(kAlreadyThere);
    EXPECT_EQ(run.status, 1);
    // The file under d/sub/deep is reported with out/sub, the folder that stopped it, and not with
    // out/sub/deep.
    EXPECT_EQ(run.err, "moe2bmp: d/sub/b.moe: cannot create the folder out/sub: " + exists +
                           "\nmoe2bmp: d/sub/c.moe: cannot create the folder out/sub: " + exists +
                           "\nmoe2bmp: d/sub/deep/e.moe: cannot create the folder out/sub: " +
                           exists + "\n");
    // d/a.moe needs no sub-folder and is converted all the same.
    EXPECT_EQ(NamesIn(dir / "out"), (std::vector<std::string>{"a.bmp", "sub"}));
}

TEST_F(TreeTest, AnUnreadableFolderGetsALineAndTheRestGoesOn) {
#ifdef _WIN32
    GTEST_SKIP() << "a folder is made unreadable with permission bits and another user, which "
                    "Windows (wine) has not";
#else
    for (const char* name : {"d/a.moe", "d/locked/x.moe", "d/z/y.moe"}) {
        WritePicture(name);
    }
    fs::create_directory(dir / "out");
    // As root no folder is closed: the program runs as nobody, who needs a way in.
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
        fs::permissions(entry.path(), fs::perms::all);
    }
    // The iterator does not yield the folder it starts from, so that one is opened separately.
    fs::permissions(dir.Path(), fs::perms::all);
    // Closed after the loop, which would otherwise open it again.
    fs::permissions(dir / "d/locked", fs::perms::none);
    const auto unprivileged = [] {
        constexpr uid_t kNobody = 65534;
        // The order matters: once the user is changed, the process may no longer change its
        // groups. When the tests are not run as root nothing is dropped, as the missing permission
        // bits already shut the owner out. If a step fails the child ends with 125, which the
        // status check below catches.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(125);
        }
    };
    const Moe2BmpRun run = Run({"-r", "-o", "out", "d"}, unprivileged);
    // Opened again before any check, since its owner could not list or empty it while it is
    // closed.
    fs::permissions(dir / "d/locked", fs::perms::all);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "moe2bmp: d/locked: cannot read the folder: Permission denied\n");
    // z comes after locked in name order, so z/y.bmp shows that the walk went on past the closed
    // folder.
    const std::map<std::string, Bytes> expected = {{"a.bmp", Converted("d/a.moe")},
                                                   {"z/y.bmp", Converted("d/z/y.moe")}};
    EXPECT_TRUE(FilesBelow(dir / "out") == expected)
        << ::testing::PrintToString(NamesIn(dir / "out"));
#endif
}

TEST_F(TreeTest, NoClobberConvertsOnlyWhatIsNewOnARerun) {
    WritePicture("d/a.moe");
    WritePicture("d/sub/b.moe");
    fs::create_directory(dir / "out");
    ASSERT_EQ(Run({"-r", "-o", "out", "d"}).status, 0);
    // Four bytes that are no picture, so a conversion over them cannot go unnoticed.
    WriteBytes(dir / "out/a.bmp", {'m', 'i', 'n', 'e'});  // the user's own by now
    // A broken link exists too.
    if (std::error_code error; fs::create_symlink("nowhere", dir / "out/c.bmp", error), error) {
        GTEST_SKIP() << "no symbolic link can be made here: " << error.message();
    }
    WritePicture("d/c.moe");
    WritePicture("d/sub/new.moe");

    Moe2BmpRun run = Run({"-n", "-r", "-o", "out", "d"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Without -v, files left alone are passed over in silence, and they do not make the run a
    // failure.
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_TRUE(ReadBytes(dir / "out/a.bmp") == (Bytes{'m', 'i', 'n', 'e'}));
    EXPECT_TRUE(fs::is_symlink(dir / "out/c.bmp"));
    EXPECT_TRUE(ReadBytes(dir / "out/sub/new.bmp") == Converted("d/sub/new.moe"));

    // With this one gone, one output is missing and three are there, which gives the counts 1 and
    // 3 in the summary.
    fs::remove(dir / "out/sub/new.bmp");
    run = Run({"--no-clobber", "--verbose", "-r", "-o", "out", "d"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "d/a.moe -> out/a.bmp (exists, left alone)\n"
              "d/c.moe -> out/c.bmp (exists, left alone)\n"
              "d/sub/b.moe -> out/sub/b.bmp (exists, left alone)\n"
              "d/sub/new.moe -> out/sub/new.bmp\n"
              "1 converted, 0 failed, 3 left alone\n");

    // Within one run the later file still wins over what the run itself wrote.
    WritePicture("x/p.moe");
    WritePicture("y/p.moe");
    // out/p.bmp did not exist when the run began, so -n does not protect it from the second
    // source; the loss is reported as in any collision.
    run = Run({"-n", "-o", "out", "x/p.moe", "y/p.moe"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "moe2bmp: x/p.moe: its output out/p.bmp was replaced by y/p.moe\n");
    EXPECT_TRUE(ReadBytes(dir / "out/p.bmp") == Converted("y/p.moe"));
}

TEST_F(TreeTest, AListOfNamesEndingInNulMayHoldNewlines) {
#ifdef _WIN32
    GTEST_SKIP() << "a line break cannot stand in a Windows name";
#else
    WritePicture("a\nb.moe");
    WritePicture("sp ace.moe");
    WritePicture("f\n/g.moe");
    WritePicture("tree/t.moe");
    WriteBytes(dir / "bad\n.moe", {});
    fs::create_directory(dir / "out");
    // The NULs are added as characters, because a literal holding them would be cut at the first
    // one when made into a string. Two in a row make an empty name, which is passed over without a
    // message.
    const std::string list = std::string("a\nb.moe") + '\0' + "sp ace.moe" + '\0' + '\0' +
                             "bad\n.moe" + '\0' + "f\n/g.moe" + '\0' + "tree";  // no final NUL
    WriteBytes(dir / "list", Bytes(list.begin(), list.end()));
    // Built before the run, so that the child has nothing to do but make system calls before the
    // program starts.
    const fs::path listPath = dir / "list";
    const auto listOnStdin = [&listPath] {
        const int fd = ::open(listPath.c_str(), O_RDONLY);
        if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0) {
            ::_exit(125);
        }
    };
    // The first form reads the list by its name and leaves standard input unused; the second reads
    // it from there, with the short options run together and "out" belonging to the last of them.
    for (const Args& args : {Args{"-0", "--files-from=list", "-r", "-v", "-o", "out"},
                             Args{"--null", "--files-from", "-", "-rvo", "out"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        // Cleared for each form, so that outputs of the first cannot stand in for those of the
        // second.
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        const Moe2BmpRun run = Run(args, listOnStdin);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "moe2bmp: $'bad\\n.moe': the file is empty\n");
        // Names with a line break are written in $'...' with the break as \n, which keeps each
        // report on one line; a space needs no quoting. f\n/g.moe is given by name and loses its
        // folder in out, whereas t.moe is placed by its path below tree.
        EXPECT_EQ(run.out,
                  "$'a\\nb.moe' -> $'out/a\\nb.bmp'\n"
                  "sp ace.moe -> out/sp ace.bmp\n"
                  "$'f\\n/g.moe' -> out/g.bmp\n"
                  "tree/t.moe -> out/t.bmp\n"
                  "4 converted, 1 failed, 0 left alone\n");
        const std::map<std::string, Bytes> expected = {{"a\nb.bmp", Converted("a\nb.moe")},
                                                       {"sp ace.bmp", Converted("sp ace.moe")},
                                                       {"g.bmp", Converted("f\n/g.moe")},
                                                       {"t.bmp", Converted("tree/t.moe")}};
        EXPECT_TRUE(FilesBelow(dir / "out") == expected);
    }

    // One name a line; blank lines are passed over; a folder without -r is a failure there.
    const std::string lines = "sp ace.moe\n\ntree\ntree/t.moe\n";
    WriteBytes(dir / "list", Bytes(lines.begin(), lines.end()));
    // Without -0 a line is one name, spaces included. The only failure is the folder: tree/t.moe,
    // named itself, needs no -r.
    const Moe2BmpRun run = Run({"--files-from=list", "-o", "out", "-j", "3"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "moe2bmp: tree: a folder; use -r to convert the MOE files under it\n");
#endif
}

TEST_F(TreeTest, AnInterruptionEndsTheBatchWhileTheListWaitsForItsWriter) {
#ifdef _WIN32
    GTEST_SKIP() << "the batch is interrupted by POSIX signals; Windows has its console's events";
#else
    WritePicture("a.moe");
    fs::create_directory(dir / "out");
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[1]);
        if (::dup2(pipeEnds[0], STDIN_FILENO) < 0 || ::chdir(dir.Path().c_str()) != 0) {
            ::_exit(126);
        }
        ::execl(MOE2BMP_PATH, MOE2BMP_PATH, "--files-from=-", "-o", "out", nullptr);
        ::_exit(127);
    }
    ::close(pipeEnds[0]);
    // As the write end stays open, the program meets no end of the list and has to wait for more.
    ASSERT_EQ(::write(pipeEnds[1], "a.moe\n", 6), 6);  // and the writer stays
    // Polls for up to 30 seconds. The last call of done() lets something that came true right at
    // the deadline count.
    const auto waitFor = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        return done();
    };
    // The output appears while the list is still open, so names are converted as they arrive; it
    // also shows that the batch is under way before the signal is sent.
    EXPECT_TRUE(waitFor([&] { return fs::exists(dir / "out/a.bmp"); }));
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    int status = 0;
    bool ended = false;
    // Once the child has been reaped, another waitpid would fail with -1. waitFor calls the
    // condition again after it came true, so `ended ||` keeps the first success and the status
    // that came with it.
    waitFor([&] { return ended = ended || ::waitpid(child, &status, WNOHANG) == child; });
    // A child that did not stop is killed and reaped here, before an assertion can leave the test.
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ::close(pipeEnds[1]);
    ASSERT_TRUE(ended) << "still reading the list";
    // The child must have died of the signal and not exited with a code of its own; WTERMSIG has a
    // meaning only in that case.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    // What was converted before the interruption stays, whole.
    EXPECT_TRUE(ReadBytes(dir / "out/a.bmp") == Converted("a.moe"));
#endif
}

}  // namespace
