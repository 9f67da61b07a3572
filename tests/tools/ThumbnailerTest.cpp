// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QUrl>
#include <random>

#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
namespace fs = std::filesystem;

struct ThumbnailerRun {
    int status = -1;
    std::string out, err;
};

// How the thumbnailer is started besides its arguments.
struct Start {
    std::string folder;                    // its working folder, if not ours
    rlim_t fileSizeLimit = RLIM_INFINITY;  // bytes a file it writes may hold
};

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

// Runs the built thumbnailer with `args` and waits for it.
ThumbnailerRun RunThumbnailer(const std::vector<std::string>& args, const Start& start = {}) {
    int out[2], err[2];
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    std::vector<char*> argv{const_cast<char*>(MOE_THUMBNAILER_PATH)};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
        // A write past the limit then fails with EFBIG instead of ending the process.
        const rlimit limit{start.fileSizeLimit, start.fileSizeLimit};
        ::signal(SIGXFSZ, SIG_IGN);
        if (::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0 ||
            ::setrlimit(RLIMIT_FSIZE, &limit) != 0 ||
            (!start.folder.empty() && ::chdir(start.folder.c_str()) != 0)) {
            ::_exit(126);
        }
        ::execv(MOE_THUMBNAILER_PATH, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ThumbnailerRun run;
    run.err = ReadAll(err[0]);
    run.out = ReadAll(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// A file that cannot be loaded gives a null image of size 0 x 0, so the size check that follows in
// the tests fails.
QImage LoadPng(const fs::path& path) {
    QImage image;
    image.load(QFile::decodeName(path.c_str()), "PNG");
    return image;
}

class ThumbnailerTest : public ::testing::Test {
  protected:
    // Must stay the first member: the two paths below are built from it, and members are
    // initialised in the order of their declaration. The paths are only names until a test writes
    // to them.
    TempDir dir;
    fs::path moe = dir / "p.moe";
    fs::path png = dir / "p.png";
};

// The longer side fits SIZE, the shorter keeps the ratio (at least 1 pixel), and a picture
// that already fits keeps its size and every pixel.
TEST_F(ThumbnailerTest, FitsTheLongerSideAndNeverEnlarges) {
    std::mt19937 random(5);
    // 300 x 200 at size 256 gives a height of 200 * 256 / 300 = 170.7, rounded to 171. 1 x 480 at
    // 128 would give a width of 0.27, which is raised to 1. 13 x 5 at 512 already fits and stays
    // as it is.
    const struct {
        int width, height, size, thumbWidth, thumbHeight;
    } cases[] = {{640, 480, 128, 128, 96},  {360, 480, 256, 192, 256}, {300, 200, 256, 256, 171},
                 {1, 480, 128, 1, 128},     {640, 1, 256, 256, 1},     {100, 50, 128, 100, 50},
                 {128, 128, 128, 128, 128}, {7, 3, 1, 1, 1},           {13, 5, 512, 13, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " -s " +
                     std::to_string(c.size));
        const Picture picture = MakePicture(c.width, c.height, Texture::Mixed, random);
        WriteBytes(moe, EncodeMoe(picture));
        const ThumbnailerRun run =
            RunThumbnailer({"-s", std::to_string(c.size), moe.string(), png.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const QImage thumb = LoadPng(png);
        ASSERT_EQ(thumb.size(), QSize(c.thumbWidth, c.thumbHeight));
        // Only a picture that kept its size can be compared exactly; for a scaled one the size
        // alone is checked here.
        if (thumb.width() == c.width && thumb.height() == c.height) {
            int wrong = 0;
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < c.width; ++x) {
                    const std::uint8_t* p = picture.At(x, y);
                    // The picture stores blue, green, red, while qRgb takes red first, hence the
                    // reversed indices. A pixel that differs adds 1.
                    wrong += thumb.pixel(x, y) != qRgb(p[2], p[1], p[0]);
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Scaling keeps what is where: a picture red on its left half and blue on its right.
TEST_F(ThumbnailerTest, ScaledPictureKeepsItsColours) {
    // The pixel bytes start at zero, and green is never set, so the two halves are pure red and
    // pure blue.
    Picture picture{400, 300, Bytes(400 * 300 * 3)};
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            std::uint8_t* p = &picture.pixels[3 * (y * 400 + x)];
            p[0] = x < 200 ? 0 : 255;  // blue
            p[2] = x < 200 ? 255 : 0;  // red
        }
    }
    WriteBytes(moe, EncodeMoe(picture));
    ASSERT_EQ(RunThumbnailer({"-s", "128", moe.string(), png.string()}).status, 0);
    const QImage thumb = LoadPng(png);
    ASSERT_EQ(thumb.size(), QSize(128, 96));
    // The colours meet at thumbnail column 64. Columns 10 and 117 come from around 31 and 366 in
    // the source, far enough from the edge that blending cannot tint them.
    EXPECT_EQ(thumb.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(thumb.pixel(117, 85), qRgb(0, 0, 255));
}

// A file:// URI, as %u gives it, names the same file as its path.
TEST_F(ThumbnailerTest, TakesAFileUri) {
    std::mt19937 random(6);
    // The name needs escaping in three ways: a space, characters outside ASCII, and a '#', which
    // would begin a fragment in a URI.
    const fs::path named = dir / "写 真#1.moe";
    WriteBytes(named, EncodeMoe(MakePicture(50, 40, Texture::Noise, random)));
    const std::string uri =
        QUrl::fromLocalFile(QFile::decodeName(named.c_str())).toEncoded().toStdString();
    // Makes sure that the URI really is escaped, as otherwise the test would prove nothing about
    // decoding.
    ASSERT_NE(uri.find("%20"), std::string::npos);
    ASSERT_EQ(RunThumbnailer({"-s", "32", named.string(), (dir / "a.png").string()}).status, 0);
    const ThumbnailerRun run = RunThumbnailer({"-s", "32", uri, (dir / "b.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "a.png"), ReadBytes(dir / "b.png"));
}

// Only file: URIs and plain paths name files. A URI of another scheme is refused even where
// a relative path of its spelling exists ("sftp://host/x.moe" is not ./sftp:/host/x.moe); a
// relative path that begins like a URI is written with "./".
TEST_F(ThumbnailerTest, RefusesUrisOfOtherSchemes) {
    std::mt19937 random(10);
    const Bytes file = EncodeMoe(MakePicture(8, 8, Texture::Mixed, random));
    fs::create_directories(dir / "sftp:" / "host");
    WriteBytes(dir / "sftp:" / "host" / "x.moe", file);
    WriteBytes(dir / "a:b.moe", file);
    WriteBytes(dir / "plain.moe", file);
    const std::string absolute = (dir / "plain.moe").string();
    const struct {
        std::string input;
        int status;
    } cases[] = {
        {"sftp://host/x.moe", 1},
        {"SFTP://host/x.moe", 1},
        {"smb://host/x.moe", 1},
        {"a:b.moe", 1},
        {"./a:b.moe", 0},
        {"sftp:/host/x.moe", 1},
        {"./sftp:/host/x.moe", 0},
        {"plain.moe", 0},
        {absolute, 0},
        {"file://" + absolute, 0},
        {"FILE://localhost" + absolute, 0},
        {"file:" + absolute, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        fs::remove(dir / "out.png");
        const ThumbnailerRun run =
            RunThumbnailer({"-s", "8", c.input, (dir / "out.png").string()}, {dir.Path().string()});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(fs::exists(dir / "out.png"), c.status == 0);
        if (c.status == 1) {
            EXPECT_NE(run.err.find("not a local file URI"), std::string::npos) << run.err;
        }
    }
}

// A file that gives no picture: exit status 1, one line naming the file and the reason, no
// file written and none left behind, an existing output untouched.
TEST_F(ThumbnailerTest, BadFilesLeaveNothing) {
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } files[] = {{"empty.moe", {}, "empty"},
                 {"short.moe", {1, 0}, "too short"},
                 {"zero.moe", MoeFile(0, 4, {1, 1, 2, 3}), "not a MOE picture"},
                 {"wide.moe", MoeFile(641, 4, {1, 1, 2, 3}), "not a MOE picture"}};
    const fs::path out = dir / "out";
    fs::create_directory(out);
    // Not empty on purpose: an empty output file is treated differently, as
    // FillsTheCallersEmptyFile shows.
    WriteBytes(out / "kept.png", {'o', 'l', 'd'});
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        WriteBytes(dir / f.name, f.bytes);
        // new.png shows that no file appears, kept.png that an existing one survives. Both are
        // checked once after the loops, so a file left by any round is found.
        for (const char* target : {"new.png", "kept.png"}) {
            const ThumbnailerRun run =
                RunThumbnailer({"-s", "128", (dir / f.name).string(), (out / target).string()});
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find(f.name), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(f.reason), std::string::npos) << run.err;
        }
    }
    fs::create_directory(dir / "folder.moe");
    // Besides a missing file and a folder, these are URIs that name no local file: another scheme,
    // another host, an escape without two hex digits, and an escaped zero byte, which no path can
    // contain.
    for (const std::string& input :
         {(dir / "missing.moe").string(), (dir / "folder.moe").string(),
          std::string("http://example.org/a.moe"), std::string("file://elsewhere/a.moe"),
          std::string("file:///a%2.moe"), std::string("file:///a%00.moe")}) {
        SCOPED_TRACE(input);
        EXPECT_EQ(RunThumbnailer({"-s", "128", input, (out / "new.png").string()}).status, 1);
    }
    EXPECT_EQ(NamesIn(out), std::vector<std::string>{"kept.png"});
    EXPECT_EQ(ReadBytes(out / "kept.png"), (Bytes{'o', 'l', 'd'}));

    // A name that could forge a line is shown escaped, on one line.
    const ThumbnailerRun forged =
        RunThumbnailer({"-s", "128", (dir / "a\nb.moe").string(), (out / "new.png").string()});
    // The file does not exist, so the message has to name it. The newline in the name must come
    // out as a backslash and an n, leaving the one that ends the message as the only real newline.
    EXPECT_EQ(forged.status, 1);
    EXPECT_NE(forged.err.find("a\\nb.moe"), std::string::npos) << forged.err;
    EXPECT_EQ(std::count(forged.err.begin(), forged.err.end(), '\n'), 1);

    // An output folder that is not there: the reason is the system's.
    std::mt19937 random(7);
    // The input is a good picture, so that the failure can come only from the output side.
    WriteBytes(moe, EncodeMoe(MakePicture(4, 4, Texture::Runs, random)));
    const ThumbnailerRun run =
        RunThumbnailer({"-s", "128", moe.string(), (dir / "none" / "x.png").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
}

// An empty file at OUTPUT is the caller's, made to receive the thumbnail and read back through
// its own descriptor (tumbler does so): it is filled, not replaced, and stays empty on failure.
TEST_F(ThumbnailerTest, FillsTheCallersEmptyFile) {
    std::mt19937 random(9);
    WriteBytes(moe, EncodeMoe(MakePicture(30, 20, Texture::Mixed, random)));
    WriteBytes(dir / "bad.moe", {1, 2});
    WriteBytes(png, {});
    // Opened before the runs, so it stays tied to this very file. If the program renamed a new
    // file into place, this descriptor would still see the old, empty one and the read below would
    // return 0.
    const int kept = ::open(png.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(kept, 0);
    EXPECT_EQ(RunThumbnailer({"-s", "64", (dir / "bad.moe").string(), png.string()}).status, 1);
    EXPECT_EQ(fs::file_size(png), 0u);
    ASSERT_EQ(RunThumbnailer({"-s", "64", moe.string(), png.string()}).status, 0);
    Bytes read(fs::file_size(png));
    EXPECT_EQ(::read(kept, read.data(), read.size()), static_cast<ssize_t>(read.size()));
    ::close(kept);
    EXPECT_EQ(read, ReadBytes(png));
    EXPECT_EQ(LoadPng(png).size(), QSize(30, 20));
    // The exact listing also shows that neither run left a temporary file.
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"bad.moe", "p.moe", "p.png"}));
}

// An OUTPUT file that is not empty is replaced, not written over: a larger one leaves no
// bytes of its own after the PNG's last chunk, and its permission bits stay.
TEST_F(ThumbnailerTest, ReplacesALargerFileWhole) {
    std::mt19937 random(11);
    WriteBytes(moe, EncodeMoe(MakePicture(30, 20, Texture::Noise, random)));
    WriteBytes(png, Bytes(200000, 'j'));
    fs::permissions(png, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const ThumbnailerRun run = RunThumbnailer({"-s", "64", moe.string(), png.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes written = ReadBytes(png);
    const Bytes iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    ASSERT_GE(written.size(), iend.size());
    EXPECT_TRUE(std::equal(iend.begin(), iend.end(), written.end() - 12))
        << written.size() << " bytes, not ending with the IEND chunk";
    EXPECT_EQ(LoadPng(png).size(), QSize(30, 20));
    EXPECT_EQ(fs::status(png).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"p.moe", "p.png"}));
}

// A disk that takes fewer bytes than the PNG needs (a limit on the size of files it writes):
// status 1 with the system's reason, no temporary file left in the folder, an existing file
// as it was, and the caller's empty file still empty.
TEST_F(ThumbnailerTest, AFailedWriteLeavesNothingBehind) {
    std::mt19937 random(12);
    WriteBytes(moe, EncodeMoe(MakePicture(200, 150, Texture::Noise, random)));
    const Start small{"", 1000};
    for (const std::string target : {"new.png", "kept.png", "empty.png"}) {
        SCOPED_TRACE(target);
        const TempDir out;
        const Bytes before = target == "kept.png" ? Bytes{'o', 'l', 'd'} : Bytes{};
        if (target != "new.png") {
            WriteBytes(out / target, before);
        }
        const ThumbnailerRun run =
            RunThumbnailer({"-s", "128", moe.string(), (out / target).string()}, small);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(std::strerror(EFBIG)), std::string::npos) << run.err;
        EXPECT_EQ(NamesIn(out.Path()), target == "new.png" ? std::vector<std::string>{}
                                                           : std::vector<std::string>{target});
        if (target != "new.png") {
            EXPECT_EQ(ReadBytes(out / target), before);
        }
    }
}

// --help and -h: the usage on standard output, status 0. A wrong option: one line saying
// which, then the usage, on standard error.
TEST_F(ThumbnailerTest, HelpIsStatus0OnStandardOutput) {
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        const ThumbnailerRun run = RunThumbnailer({help});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("Usage: moe-thumbnailer -s SIZE INPUT OUTPUT\n", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
    for (const std::string& option : {std::string("-x"), std::string("--size")}) {
        SCOPED_TRACE(option);
        const ThumbnailerRun run = RunThumbnailer({option, moe.string(), png.string()});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind("moe-thumbnailer: unknown option '" + option + "'\nUsage:", 0), 0u)
            << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// The input is a valid picture, so status 2 can come only from the arguments: no -s, a size of 0,
// a size with a trailing letter, no output, and an unknown option.
TEST_F(ThumbnailerTest, MisuseIsStatus2) {
    std::mt19937 random(8);
    WriteBytes(moe, EncodeMoe(MakePicture(4, 4, Texture::Runs, random)));
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{moe.string(), png.string()},
                                               {"-s", "0", moe.string(), png.string()},
                                               {"-s", "12x", moe.string(), png.string()},
                                               {"-s", "128", moe.string()},
                                               {"-x", moe.string(), png.string()}}) {
        const ThumbnailerRun run = RunThumbnailer(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("Usage: moe-thumbnailer"), std::string::npos);
    }
    // One check after the loop is enough, because nothing in it removes a file that one of the
    // runs had written.
    EXPECT_FALSE(fs::exists(png));
}

}  // namespace
