// SPDX-License-Identifier: MIT
// The built gdk-pixbuf loader through gdk-pixbuf's own loader object, found through
// GDK_PIXBUF_MODULE_FILE as GTK programs find an installed one.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "convert/BmpFormat.h"
#include "convert/ConvertFile.h"
#include "convert/MoePicture.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;

struct Loaded {
    GdkPixbuf* pixbuf = nullptr;        // owned
    GError* error = nullptr;            // owned
    int sizeWidth = 0, sizeHeight = 0;  // as the loader told them
    int askWidth = -1, askHeight = -1;  // the size asked for in return, if any

    Loaded() = default;
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    ~Loaded() {
        if (pixbuf != nullptr) {
            g_object_unref(pixbuf);
        }
        g_clear_error(&error);
    }
};

void SizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer user) {
    auto* loaded = static_cast<Loaded*>(user);
    loaded->sizeWidth = width;
    loaded->sizeHeight = height;
    if (loaded->askWidth >= 0) {
        gdk_pixbuf_loader_set_size(loader, loaded->askWidth, loaded->askHeight);
    }
}

// `file` handed to a loader of the "moe" format in pieces of up to `piece` bytes (their
// sizes drawn from `random` when it is given), then closed.
void Load(const Bytes& file, std::size_t piece, Loaded& loaded, std::mt19937* random = nullptr) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("moe", &loaded.error);
    ASSERT_NE(loader, nullptr) << loaded.error->message;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(SizePrepared), &loaded);
    bool written = true;
    for (std::size_t at = 0; written && at < file.size();) {
        const std::size_t n =
            std::min(file.size() - at, random != nullptr ? 1 + (*random)() % piece : piece);
        written = gdk_pixbuf_loader_write(loader, file.data() + at, n, &loaded.error);
        at += n;
    }
    const bool closed = gdk_pixbuf_loader_close(loader, written ? &loaded.error : nullptr);
    if (written && closed) {
        loaded.pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (loaded.pixbuf != nullptr) {
            g_object_ref(loaded.pixbuf);
        }
    }
    g_object_unref(loader);
}

// How many pixels of `pixbuf` differ from the BMP file `bmp` that ConvertFile wrote; the
// first is reported.
int Differences(GdkPixbuf* pixbuf, const Bytes& bmp, int width, int height) {
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), width);
    EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), height);
    EXPECT_EQ(gdk_pixbuf_get_n_channels(pixbuf), 3);
    if (gdk_pixbuf_get_width(pixbuf) != width || gdk_pixbuf_get_height(pixbuf) != height ||
        gdk_pixbuf_get_n_channels(pixbuf) != 3) {
        return -1;
    }
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bmp.data() + kBmpHeaderBytes + (height - 1 - y) * RowBytes(width);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* want = row + 3 * x;
            const guchar* got = pixels + y * stride + 3 * x;
            if ((got[0] != want[2] || got[1] != want[1] || got[2] != want[0]) && wrong++ == 0) {
                ADD_FAILURE() << "pixel " << x << "," << y << " differs";
            }
        }
    }
    return wrong;
}

class PixbufLoaderTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::filesystem::path moe = dir / "p.moe";
    std::filesystem::path bmp = dir / "p.bmp";
};

TEST_F(PixbufLoaderTest, GdkPixbufListsTheFormat) {
    GSList* formats = gdk_pixbuf_get_formats();
    GdkPixbufFormat* moeFormat = nullptr;
    for (GSList* f = formats; f != nullptr; f = f->next) {
        auto* format = static_cast<GdkPixbufFormat*>(f->data);
        gchar* name = gdk_pixbuf_format_get_name(format);
        if (std::string(name) == "moe") {
            moeFormat = format;
        }
        g_free(name);
    }
    g_slist_free(formats);
    ASSERT_NE(moeFormat, nullptr);
    gchar** types = gdk_pixbuf_format_get_mime_types(moeFormat);
    gchar** extensions = gdk_pixbuf_format_get_extensions(moeFormat);
    EXPECT_STREQ(types[0], "image/x-moe");
    EXPECT_STREQ(extensions[0], "moe");
    EXPECT_FALSE(gdk_pixbuf_format_is_writable(moeFormat));
    g_strfreev(types);
    g_strfreev(extensions);
}

// Every file ConvertFile turns into a BMP loads as the same pixels, however it is cut into
// pieces: odd widths, the largest picture, streams cut off or running past the picture.
TEST_F(PixbufLoaderTest, LoadsTheBmpsPixelsInAnyPieces) {
    std::mt19937 random(17);
    struct Case {
        int width, height;
        int cutBytes;    // taken off the end of the encoded file
        int extraBytes;  // appended after it
    };
    const Case cases[] = {{1, 1, 0, 0},     {3, 3, 0, 0},     {5, 2, 0, 5},   {13, 17, 0, 0},
                          {509, 9, 0, 0},   {640, 480, 0, 0}, {1, 480, 0, 0}, {640, 1, 0, 9000},
                          {33, 21, 200, 0}, {101, 3, 7, 0},   {9, 9, 1, 0}};
    int n = 0;
    for (const Case& c : cases) {
        const Picture picture =
            MakePicture(c.width, c.height, static_cast<Texture>(n++ % 3), random);
        Bytes file = EncodeMoe(picture);
        file.resize(file.size() - std::min<std::size_t>(file.size() - 4, c.cutBytes));
        file.insert(file.end(), c.extraBytes, 0x81);
        WriteBytes(moe, file);
        ASSERT_TRUE(ConvertFile(moe, bmp).Ok());
        const Bytes expected = ReadBytes(bmp);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{600}, file.size()}) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " cut " +
                         std::to_string(c.cutBytes) + " pieces of " + std::to_string(piece));
            if (piece == 1 && file.size() > 100000) {
                continue;  // byte by byte only where it stays quick
            }
            Loaded loaded;
            Load(file, piece, loaded, piece == 600 ? &random : nullptr);
            ASSERT_NE(loaded.pixbuf, nullptr) << (loaded.error ? loaded.error->message : "");
            EXPECT_EQ(loaded.sizeWidth, c.width);
            EXPECT_EQ(loaded.sizeHeight, c.height);
            EXPECT_EQ(Differences(loaded.pixbuf, expected, c.width, c.height), 0);
        }
    }
}

// Whatever ConvertFile refuses, the loader refuses with a GError saying why, whole or byte
// by byte; nothing is prepared.
TEST_F(PixbufLoaderTest, RefusesWhatIsNoPictureWithAGError) {
    const Bytes stream = {0x02, 1, 2, 3};
    const struct {
        const char* what;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "the file is empty"},
        {"1 byte", {1}, "too short"},
        {"3 bytes", {1, 0, 1}, "too short"},
        {"width 0", MoeFile(0, 1, stream), "not a MOE picture"},
        {"height 0", MoeFile(1, 0, stream), "not a MOE picture"},
        {"width 641", MoeFile(641, 1, stream), "not a MOE picture"},
        {"height 481", MoeFile(1, 481, stream), "not a MOE picture"},
        {"width 0xFFFF", MoeFile(0xFFFF, 2, stream), "not a MOE picture"},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a MOE picture"},
    };
    for (const auto& c : cases) {
        WriteBytes(moe, c.bytes);
        EXPECT_FALSE(ConvertFile(moe, bmp).Ok());
        for (const std::size_t piece : {std::size_t{1}, std::size_t{64}}) {
            SCOPED_TRACE(std::string(c.what) + " in pieces of " + std::to_string(piece));
            Loaded loaded;
            Load(c.bytes, piece, loaded);
            EXPECT_EQ(loaded.pixbuf, nullptr);
            ASSERT_NE(loaded.error, nullptr);
            EXPECT_EQ(loaded.error->domain, GDK_PIXBUF_ERROR);
            EXPECT_EQ(loaded.error->code, GDK_PIXBUF_ERROR_CORRUPT_IMAGE);
            EXPECT_NE(std::string(loaded.error->message).find(c.message), std::string::npos)
                << loaded.error->message;
            EXPECT_EQ(loaded.sizeWidth, 0);
        }
    }
}

// A program asking for the size alone (gdk_pixbuf_get_file_info asks for 0 x 0) gets it
// from the header and no picture; one asking for a smaller size gets the picture scaled.
TEST_F(PixbufLoaderTest, TellsTheSizeAndScales) {
    std::mt19937 random(18);
    const Bytes file = EncodeMoe(MakePicture(200, 100, Texture::Mixed, random));
    {
        Loaded loaded;
        loaded.askWidth = loaded.askHeight = 0;
        Load(file, 3, loaded);
        EXPECT_EQ(loaded.sizeWidth, 200);
        EXPECT_EQ(loaded.sizeHeight, 100);
        EXPECT_EQ(loaded.pixbuf, nullptr);
    }
    Loaded loaded;
    loaded.askWidth = 50;
    loaded.askHeight = 25;
    Load(file, 4096, loaded);
    ASSERT_NE(loaded.pixbuf, nullptr) << (loaded.error ? loaded.error->message : "");
    EXPECT_EQ(gdk_pixbuf_get_width(loaded.pixbuf), 50);
    EXPECT_EQ(gdk_pixbuf_get_height(loaded.pixbuf), 25);
}

// Padding that adds no pixel: past kViewerIdleBytes of it the loader shows what came
// before, as the other viewers read the file (ReadPicture); a shorter stretch is read on
// through, as a conversion reads it.
TEST_F(PixbufLoaderTest, StopsAfterPaddingAsTheOtherViewersDo) {
    std::mt19937 random(19);
    const Picture top = MakePicture(40, 15, Texture::Mixed, random);
    const Picture bottom = MakePicture(40, 15, Texture::Noise, random);
    const Bytes topCodes = EncodeMoe(top), bottomCodes = EncodeMoe(bottom);
    for (const std::uint64_t padding : {kViewerIdleBytes / 2, kViewerIdleBytes + kMoePieceBytes}) {
        SCOPED_TRACE("padding of " + std::to_string(padding) + " bytes");
        Bytes file = MoeFile(40, 30, {});
        file.insert(file.end(), topCodes.begin() + 4, topCodes.end());
        file.insert(file.end(), padding, 0);  // runs of 0
        file.insert(file.end(), bottomCodes.begin() + 4, bottomCodes.end());
        WriteBytes(moe, file);
        ASSERT_TRUE(ConvertFile(moe, bmp).Ok());
        MoePicture viewed;
        ASSERT_TRUE(ReadPicture(moe, viewed).Ok());

        Loaded loaded;
        Load(file, 4096, loaded);
        ASSERT_NE(loaded.pixbuf, nullptr) << (loaded.error ? loaded.error->message : "");
        const guchar* pixels = gdk_pixbuf_read_pixels(loaded.pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(loaded.pixbuf);
        int differ = 0;
        for (std::uint32_t y = 0; y < 30; ++y) {
            for (std::uint32_t x = 0; x < 40; ++x) {
                const std::uint8_t* want = viewed.Row(y) + 3 * x;
                const guchar* got = pixels + y * stride + 3 * x;
                differ += got[0] != want[2] || got[1] != want[1] || got[2] != want[0];
            }
        }
        EXPECT_EQ(differ, 0);
        if (padding > kViewerIdleBytes) {
            // Nothing of the bottom half: its rows stay black.
            EXPECT_EQ(std::count(pixels + 15 * stride, pixels + 29 * stride + 40 * 3, 0),
                      14 * stride + 40 * 3);
        } else {
            EXPECT_EQ(Differences(loaded.pixbuf, ReadBytes(bmp), 40, 30), 0);
        }
    }
}

// Leaves the process less address space than a picture's canvas, then hands a loader the
// header of the largest picture; exits 0 when that gave the GError for no memory.
void LoadWithoutAddressSpace() {
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("moe", &error);
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (loader == nullptr || statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) {
        std::_Exit(2);
    }
    const auto mapped = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit tight = {mapped + (256 << 10), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &tight);
    const Bytes header = MoeFile(640, 480, {});
    const bool written = gdk_pixbuf_loader_write(loader, header.data(), header.size(), &error);
    std::_Exit(!written && error != nullptr && error->domain == GDK_PIXBUF_ERROR &&
                       error->code == GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY
                   ? 0
                   : 1);
}

#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED 1
#endif

TEST(PixbufLoaderDeathTest, NoMemoryForThePictureGivesAGError) {
#ifdef SANITIZED
    GTEST_SKIP() << "the sanitizer needs the address space this test takes away";
#endif
    // A fresh process: memory freed by earlier tests would still be there to be taken.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LoadWithoutAddressSpace(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
