// SPDX-License-Identifier: MIT
// Writes each kind of picture the benchmarks use as FOLDER/in/KIND.moe and, encoded by this
// build's EncodePng, as FOLDER/windows/KIND.png, which same-as-linux compares byte for byte
// with what the Linux build's moe2bmp -f png makes of the MOE files. Each PNG file is read
// back first with libspng (zlib's inflate, no code shared with the encoder) and must hold
// exactly the picture's pixels. Exits 1 when one does not.
// Usage: write_png_kinds FOLDER
#include <spng.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "convert/PngEncoder.h"
#include "support/MoeEncoder.h"
#include "support/PictureKinds.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The PNG file's pixels as 8-bit RGB, or nothing when libspng refuses it.
std::vector<std::uint8_t> ReadBack(const std::vector<std::uint8_t>& png) {
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(0), spng_ctx_free);
    std::size_t size = 0;
    std::vector<std::uint8_t> rgb;
    if (spng_set_png_buffer(context.get(), png.data(), png.size()) != 0 ||
        spng_decoded_image_size(context.get(), SPNG_FMT_RGB8, &size) != 0) {
        return rgb;
    }
    rgb.resize(size);
    if (spng_decode_image(context.get(), rgb.data(), size, SPNG_FMT_RGB8, 0) != 0) {
        rgb.clear();
    }
    return rgb;
}

bool SamePixels(const std::vector<std::uint8_t>& rgb, const moetest::Picture& picture) {
    if (rgb.size() != picture.pixels.size()) {
        return false;
    }
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        const std::uint8_t* bgr = &picture.pixels[i];
        if (rgb[i] != bgr[2] || rgb[i + 1] != bgr[1] || rgb[i + 2] != bgr[0]) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_png_kinds FOLDER\n");
        return 2;
    }
    const fs::path folder = argv[1];
    fs::remove_all(folder);
    fs::create_directories(folder / "in");
    fs::create_directories(folder / "windows");
    int failed = 0;
    for (const moetest::PictureKind& kind : moetest::kPictureKinds) {
        std::mt19937 random(moetest::kPictureKindSeed);
        const moetest::Picture picture =
            moetest::MakePicture(kind.width, kind.height, kind.texture, random);
        auto canvas = std::make_unique<DecodeCanvas>();
        for (int y = 0; y < picture.height; ++y) {
            std::memcpy(canvas->data() + y * kCanvasRowBytes, picture.At(0, y), 3 * picture.width);
        }
        std::vector<std::uint8_t> png;
        if (!EncodePng(*canvas, static_cast<std::uint32_t>(kind.width),
                       static_cast<std::uint32_t>(kind.height), png)
                 .Ok() ||
            !SamePixels(ReadBack(png), picture)) {
            std::fprintf(stderr, "write_png_kinds: %s: the PNG file does not hold its pixels\n",
                         kind.name);
            ++failed;
        }
        const std::string name = kind.name;
        moetest::WriteBytes(folder / "in" / (name + ".moe"), moetest::EncodeMoe(picture));
        moetest::WriteBytes(folder / "windows" / (name + ".png"), png);
    }
    return failed == 0 ? 0 : 1;
}
