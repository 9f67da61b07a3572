// SPDX-License-Identifier: MIT
// Writes seed inputs for the fuzzing runs into <folder>/<target> for each target:
// small pictures of every texture made by the tests' encoder (for the encoder's target,
// the same pictures as its input; for the compressor's, their rows as PNG scan lines).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "support/MoeEncoder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::mt19937 random(7);
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {17, 5}, {64, 48}, {640, 2}, {129, 3}};
    int n = 0;
    for (const std::string target :
         {"decode", "differential", "convert", "encode", "pixbuf", "deflate"}) {
        std::filesystem::create_directories(root / target);
        for (const auto& [w, h] : sizes) {
            for (auto texture : {moetest::Texture::Runs, moetest::Texture::Noise,
                                 moetest::Texture::Mixed, moetest::Texture::Speckled}) {
                const moetest::Picture picture = moetest::MakePicture(w, h, texture, random);
                // The encoder's target takes the size's choice (width - 1, height - 1) and
                // the pixels; the compressor's the line's length less one, the pixel's less
                // one and the lines, each a filter byte of 0 and a row; the others a MOE file.
                moetest::Bytes file;
                if (target == "encode") {
                    file = moetest::MoeFile(static_cast<std::uint16_t>(w - 1),
                                            static_cast<std::uint16_t>(h - 1), picture.pixels);
                } else if (target == "deflate") {
                    const std::size_t row = 3 * static_cast<std::size_t>(w);
                    file = {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(row >> 8), 2};
                    for (int y = 0; y < h; ++y) {
                        file.push_back(0);
                        file.insert(
                            file.end(),
                            picture.pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                            picture.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
                    }
                } else {
                    file = moetest::EncodeMoe(picture);
                }
                std::ofstream out(root / target / ("seed" + std::to_string(n++)), std::ios::binary);
                out.write(reinterpret_cast<const char*>(file.data()),
                          static_cast<std::streamsize>(file.size()));
            }
        }
    }
    return 0;
}
