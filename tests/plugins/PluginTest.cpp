// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QImageWriter>
#include <QPluginLoader>
#include <random>

#include "convert/BmpFormat.h"
#include "convert/ConvertFile.h"
#include "convert/MoeClaim.h"
#include "convert/MoeReading.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

using namespace moetest;
namespace fs = std::filesystem;

QString Name(const fs::path& path) {
    return QFile::decodeName(path.c_str());
}

std::uint32_t Field32(const Bytes& bmp, std::size_t at) {
    return bmp[at] | (bmp[at + 1] << 8) | (bmp[at + 2] << 16) |
           (static_cast<std::uint32_t>(bmp[at + 3]) << 24);
}

// How many pixels of `image` differ from the BMP file `bmp` that ConvertFile wrote; the
// first is reported.
int Differences(const QImage& image, const Bytes& bmp) {
    const std::uint32_t width = Field32(bmp, 18), height = Field32(bmp, 22);
    EXPECT_EQ(image.width(), static_cast<int>(width));
    EXPECT_EQ(image.height(), static_cast<int>(height));
    if (image.width() != static_cast<int>(width) || image.height() != static_cast<int>(height)) {
        return -1;
    }
    int wrong = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = bmp.data() + kBmpHeaderBytes + (height - 1 - y) * RowBytes(width);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = row + 3 * x;
            const QRgb got = image.pixel(static_cast<int>(x), static_cast<int>(y));
            if (got != qRgb(p[2], p[1], p[0]) && wrong++ == 0) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got;
            }
        }
    }
    return wrong;
}

class PluginTest : public ::testing::Test {
  protected:
    TempDir dir;
    fs::path moe = dir / "p.moe";
    fs::path bmp = dir / "p.bmp";
};

TEST_F(PluginTest, QtListsTheFormat) {
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("moe"));
    EXPECT_TRUE(QImageReader::supportedMimeTypes().contains("image/x-moe"));
}

// Every file ConvertFile turns into a BMP reads as the same pixels: odd widths (whose BMP
// rows carry fill bytes), the largest picture, and streams cut off or running past the
// picture.
TEST_F(PluginTest, ReadsTheBmpsPixels) {
    std::mt19937 random(11);
    struct Case {
        int width, height;
        int cutBytes;  // taken off the end of the encoded file
    };
    const Case cases[] = {{1, 1, 0},   {3, 3, 0},     {5, 2, 0},     {7, 7, 0},     {13, 17, 0},
                          {127, 5, 0}, {509, 9, 0},   {639, 479, 0}, {640, 480, 0}, {1, 480, 0},
                          {640, 1, 0}, {33, 21, 200}, {101, 3, 7},   {9, 9, 1}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " cut " +
                     std::to_string(c.cutBytes));
        const Picture picture =
            MakePicture(c.width, c.height, static_cast<Texture>(n++ % 3), random);
        Bytes file = EncodeMoe(picture);
        file.resize(file.size() - std::min<std::size_t>(file.size() - 4, c.cutBytes));
        WriteBytes(moe, file);
        ASSERT_TRUE(ConvertFile(moe, bmp).Ok());

        QImageReader reader(Name(moe));
        EXPECT_TRUE(reader.canRead());
        EXPECT_EQ(reader.format(), "moe");
        EXPECT_EQ(reader.size(), QSize(c.width, c.height));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(Differences(image, ReadBytes(bmp)), 0);
    }
    // The plain constructor, as most programs use it.
    EXPECT_EQ(Differences(QImage(Name(moe)), ReadBytes(bmp)), 0);
}

// Whatever ConvertFile refuses, the reader refuses too: a null image and an error, no crash.
TEST_F(PluginTest, RefusesWhatIsNoPicture) {
    const Bytes stream = {0x02, 1, 2, 3};
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"1 byte", {1}},
        {"3 bytes", {1, 0, 1}},
        {"width 0", MoeFile(0, 1, stream)},
        {"height 0", MoeFile(1, 0, stream)},
        {"width 641", MoeFile(641, 1, stream)},
        {"height 481", MoeFile(1, 481, stream)},
        {"width 0xFFFF", MoeFile(0xFFFF, 2, stream)},
        {"height 0x8000", MoeFile(2, 0x8000, stream)},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(moe, c.bytes);
        EXPECT_FALSE(ConvertFile(moe, bmp).Ok());

        QImageReader reader(Name(moe));
        EXPECT_FALSE(reader.canRead());
        const QImage image = reader.read();
        EXPECT_TRUE(image.isNull());
        EXPECT_NE(reader.error(), QImageReader::UnknownError);
        EXPECT_FALSE(reader.errorString().isEmpty());
        EXPECT_TRUE(QImage(Name(moe)).isNull());
    }
    // Not a file at all, or none there.
    fs::create_directory(dir / "folder.moe");
    for (const fs::path& path : {dir / "folder.moe", dir / "missing.moe"}) {
        SCOPED_TRACE(path.filename().string());
        QImageReader reader(Name(path));
        EXPECT_TRUE(reader.read().isNull());
        EXPECT_FALSE(reader.errorString().isEmpty());
    }
}

QByteArray Array(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

// What Qt makes of `bytes` given without a name or a format, as from a network or a
// clipboard: the format it settles on.
QByteArray FormatOf(const Bytes& bytes) {
    QByteArray data = Array(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format();
}

// Bytes given alone are claimed only when they look like a whole MOE picture: the codes reach
// exactly the last pixel and the data ends there (a little padding allowed). A header alone
// is no reason: 4 bytes that read as 1..640 × 1..480 begin many files (UTF-16 text, compiled
// terminal descriptions). Other formats' bytes keep their readers.
TEST_F(PluginTest, ClaimsBytesAloneOnlyWhenTheyLookLikeAPicture) {
    std::mt19937 random(12);
    const Bytes whole = EncodeMoe(MakePicture(21, 13, Texture::Mixed, random));
    const Bytes largest = EncodeMoe(MakePicture(640, 480, Texture::Noise, random));
    const auto with = [](Bytes bytes, std::size_t extra, std::uint8_t value) {
        bytes.insert(bytes.end(), extra, value);
        return bytes;
    };
    Bytes padded = MoeFile(2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 4, 1, 2, 3});  // zero runs first
    Bytes utf16;
    for (const char c : std::string("abcdefghij klmnopqrst uvwxyz\n")) {
        utf16.insert(utf16.end(), {static_cast<std::uint8_t>(c), 0});
    }
    const struct {
        const char* what;
        Bytes bytes;
        bool claimed;
    } cases[] = {
        {"a whole picture", whole, true},
        {"the largest codes of a 640 x 480 picture", largest, true},
        {"zero runs before the codes", padded, true},
        {"16 bytes after the picture", with(whole, kMoeClaimSlackBytes, 0xEE), true},
        {"17 bytes after the picture", with(whole, kMoeClaimSlackBytes + 1, 0), false},
        {"a picture cut short", Bytes(whole.begin(), whole.end() - 1), false},
        {"a last code past the picture", MoeFile(3, 1, {5, 1, 2, 3}), false},
        {"a header and zero runs", MoeFile(3, 1, Bytes(400, 0)), false},
        {"a megabyte after the picture", with(whole, 1 << 20, 0), false},
        {"UTF-16 text", utf16, false},
        {"width 0", MoeFile(0, 5, {5, 1, 2, 3}), false},
        {"width 700", MoeFile(700, 5, {5, 1, 2, 3}), false},
        {"2 bytes", {7, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FormatOf(c.bytes) == "moe", c.claimed);
    }

    QImage small(3, 2, QImage::Format_RGB32);
    small.fill(qRgb(1, 2, 3));
    for (const char* format : {"png", "bmp"}) {
        SCOPED_TRACE(format);
        QByteArray encoded;
        QBuffer out(&encoded);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(small.save(&out, format));
        QBuffer in(&encoded);
        in.open(QIODevice::ReadOnly);
        QImageReader other(&in);
        EXPECT_EQ(other.format(), format);
        EXPECT_EQ(other.read().pixel(2, 1), qRgb(1, 2, 3));
    }
}

// A file named *.moe in any letter case is claimed by its name, whatever it holds, so a
// broken one fails as a MOE file instead of passing to another reader; the plugin is asked
// as Qt asks it when it judges a device without a format.
TEST_F(PluginTest, ClaimsByNameInAnyLetterCase) {
    QPluginLoader loader(QStringLiteral(QT6_PLUGIN_FILE));
    auto* plugin = qobject_cast<QImageIOPlugin*>(loader.instance());
    ASSERT_NE(plugin, nullptr) << loader.errorString().toStdString();
    const Bytes cut = MoeFile(9, 9, {0x85, 1, 2});
    for (const auto& [name, claimed] :
         std::vector<std::pair<std::string, bool>>{{"cut.moe", true},
                                                   {"CUT.MOE", true},
                                                   {"Cut.MoE", true},
                                                   {"cut.moe.txt", false},
                                                   {"cutmoe", false}}) {
        SCOPED_TRACE(name);
        WriteBytes(dir / name, cut);
        QFile file(Name(dir / name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(plugin->capabilities(&file, QByteArray()).testFlag(QImageIOPlugin::CanRead),
                  claimed);
    }

    // Through Qt's reader: a name in capitals reads, and a picture without one too.
    std::mt19937 random(13);
    const Bytes file = EncodeMoe(MakePicture(21, 13, Texture::Mixed, random));
    WriteBytes(dir / "UPPER.MOE", file);
    WriteBytes(dir / "picture.dat", file);
    WriteBytes(moe, file);
    ASSERT_TRUE(ConvertFile(moe, bmp).Ok());
    for (const char* name : {"UPPER.MOE", "picture.dat"}) {
        SCOPED_TRACE(name);
        QImageReader reader(Name(dir / name));
        EXPECT_EQ(reader.format(), "moe");
        EXPECT_EQ(Differences(reader.read(), ReadBytes(bmp)), 0);
    }
}

// A sequential device, as a pipe or a socket is: the picture, then data without end (as far
// as a test goes: it ends after 256 MiB, so a reader that reads on fails instead of hanging).
class EndlessDevice : public QIODevice {
  public:
    EndlessDevice(Bytes start, std::uint8_t fill) : start_(std::move(start)), fill_(fill) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    std::uint64_t Served() const { return served_; }

  protected:
    qint64 readData(char* data, qint64 size) override {
        size = std::min<qint64>(size, static_cast<qint64>((std::uint64_t{256} << 20) - served_));
        for (qint64 i = 0; i < size; ++i, ++served_) {
            data[i] = static_cast<char>(served_ < start_.size() ? start_[served_] : fill_);
        }
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    Bytes start_;
    std::uint8_t fill_;
    std::uint64_t served_ = 0;
};

// The device is read in pieces only as far as the picture goes: a picture followed by
// endless data is read up to its last code, and endless zero runs after a picture's first
// codes end the reading after kViewerIdleBytes, with the picture as far as it came.
TEST_F(PluginTest, ReadsADeviceOnlyAsFarAsThePictureGoes) {
    std::mt19937 random(14);
    const Bytes whole = EncodeMoe(MakePicture(300, 200, Texture::Noise, random));
    const Bytes start(whole.begin(), whole.begin() + 20000);
    const struct {
        const char* what;
        Bytes bytes;
        std::uint8_t fill;
        std::uint64_t mostRead;
    } cases[] = {
        {"a picture, then junk", whole, 0x81, whole.size() + kMoePieceBytes},
        {"a start, then zeros", start, 0, start.size() + kViewerIdleBytes + 2 * kMoePieceBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file that reads as the device does: the zeros complete a code that the
        // start cuts.
        Bytes file = c.bytes;
        file.resize(file.size() + 1000, c.fill);
        WriteBytes(moe, file);
        ASSERT_TRUE(ConvertFile(moe, bmp).Ok());
        EndlessDevice device(c.bytes, c.fill);
        QImageReader reader(&device, "moe");
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(Differences(image, ReadBytes(bmp)), 0);
        EXPECT_LE(device.Served(), c.mostRead);
    }
}

// Qt's image writer makes MOE files of any picture up to 640 × 480, named or told the
// format, and they read back as the same pixels (alpha left out); a larger picture is
// refused.
TEST_F(PluginTest, WritesMoeFilesThatReadBackTheSame) {
    EXPECT_TRUE(QImageWriter::supportedImageFormats().contains("moe"));
    std::mt19937 random(16);
    const struct {
        int width, height;
        QImage::Format format;
        Texture texture;
    } cases[] = {{1, 1, QImage::Format_RGB32, Texture::Noise},
                 {50, 40, QImage::Format_RGB888, Texture::Mixed},
                 {33, 7, QImage::Format_ARGB32, Texture::Runs},
                 {640, 480, QImage::Format_RGB32, Texture::Mixed},
                 {640, 480, QImage::Format_RGB32, Texture::Noise}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Picture picture = MakePicture(c.width, c.height, c.texture, random);
        QImage image(c.width, c.height, c.format);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const std::uint8_t* p = picture.At(x, y);
                image.setPixel(x, y, qRgba(p[2], p[1], p[0], 0x80 + (x & 0x7F)));
            }
        }
        for (const char* name : {"named.MOE", "told.data"}) {
            SCOPED_TRACE(name);
            QImageWriter writer(Name(dir / name), name[0] == 't' ? "moe" : "");
            ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
            QImageReader reader(Name(dir / name), "moe");
            const QImage back = reader.read();
            ASSERT_EQ(back.size(), image.size()) << reader.errorString().toStdString();
            EXPECT_EQ(back, image.convertToFormat(QImage::Format_RGB32));
            EXPECT_LE(fs::file_size(dir / name), EncodeMoe(picture).size())
                << "no longer than the tests' greedy encoder makes it";
        }
    }
    for (const QSize size : {QSize(641, 480), QSize(640, 481)}) {
        QImage large(size, QImage::Format_RGB32);
        large.fill(qRgb(1, 2, 3));
        QImageWriter writer(Name(dir / "large.moe"));
        EXPECT_FALSE(writer.write(large));
        EXPECT_FALSE(writer.errorString().isEmpty());
    }
}

struct ChildRun {
    int status = -1;
    std::string out;
};

// Runs `program` with `args` and QT_PLUGIN_PATH set to `plugins`, its standard output and
// error collected, and waits for it.
ChildRun RunWithPlugins(const char* program, const std::vector<std::string>& args,
                        const std::string& plugins) {
    std::vector<std::string> environment{"QT_PLUGIN_PATH=" + plugins};
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string(*e).rfind("QT_PLUGIN_PATH=", 0) != 0) {
            environment.emplace_back(*e);
        }
    }
    std::vector<char*> envp, argv{const_cast<char*>(program)};
    for (std::string& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t child = -1;
    EXPECT_EQ(::posix_spawn(&child, program, &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    ChildRun run;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        run.out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// A 4 GiB file whose picture is complete after its first kilobytes (the rest a hole), read
// by a Qt 6 and a Qt 5 program limited to 256 MiB of address space: the picture comes out
// whole. Without the name, the data is no MOE picture by its content (it goes on for
// gigabytes after the picture), so no reader claims it, and none runs out of memory. Each
// Qt's plugin also writes the picture back as a MOE file.
TEST_F(PluginTest, APaddedFileReadsUnderAnAddressLimitInEachQt) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool kSanitized = true;
#else
    constexpr bool kSanitized = false;
#endif
    if (kSanitized) {
        GTEST_SKIP() << "the address sanitizer reserves terabytes of address space";
    }
    std::mt19937 random(15);
    const Bytes file = EncodeMoe(MakePicture(640, 480, Texture::Mixed, random));
    WriteBytes(moe, file);
    ASSERT_TRUE(ConvertFile(moe, bmp).Ok());
    WriteBytes(dir / "padded", file);
    for (const fs::path& path : {moe, dir / "padded"}) {
        fs::resize_file(path, std::uintmax_t{4} << 30);
    }
    std::vector<std::pair<const char*, std::string>> programs{
        {READ_IMAGE_QT6, PLUGINS_FOLDER "/qt6"}};
#if defined(READ_IMAGE_QT5)
    programs.emplace_back(READ_IMAGE_QT5, PLUGINS_FOLDER "/qt5");
#endif
    for (const auto& [program, plugins] : programs) {
        SCOPED_TRACE(program);
        const fs::path out = dir / "read.bmp";
        const ChildRun named =
            RunWithPlugins(program, {"256", moe.string(), out.string()}, plugins);
        ASSERT_EQ(named.status, 0) << named.out;
        EXPECT_EQ(named.out, "640x480\n");
        EXPECT_EQ(Differences(QImage(Name(out)), ReadBytes(bmp)), 0);
        const ChildRun unnamed =
            RunWithPlugins(program, {"256", (dir / "padded").string(), out.string()}, plugins);
        EXPECT_EQ(unnamed.status, 1) << unnamed.out;

        // Each Qt writes the picture as a MOE file too, which reads back the same here. Not
        // under the limit: Qt 5 converts large pictures on a pool of threads and hangs when
        // one of them cannot get its stack.
        const fs::path written = dir / "written.moe";
        const ChildRun write =
            RunWithPlugins(program, {"65536", bmp.string(), written.string(), "moe"}, plugins);
        ASSERT_EQ(write.status, 0) << write.out;
        EXPECT_EQ(Differences(QImage(Name(written)), ReadBytes(bmp)), 0);
    }
}

}  // namespace
