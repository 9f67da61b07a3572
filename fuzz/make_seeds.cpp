// SPDX-License-Identifier: MIT
// Writes seed inputs for the fuzzing runs into <folder>/<target> for each target:
// small pictures of every texture made by the tests' encoder (for the encoder's target,
// the same pictures as its input).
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
    for (const std::string target : {"decode", "differential", "convert", "encode", "pixbuf"}) {
        std::filesystem::create_directories(root / target);
        for (const auto& [w, h] : sizes) {
            for (auto texture :
                 {moetest::Texture::Runs, moetest::Texture::Noise, moetest::Texture::Mixed}) {
                const moetest::Picture picture = moetest::MakePicture(w, h, texture, random);
                // The encoder's target takes the size's choice (width - 1, height - 1) and
                // the pixels; the others a MOE file.
                const auto file =
                    target == "encode"
                        ? moetest::MoeFile(static_cast<std::uint16_t>(w - 1),
                                           static_cast<std::uint16_t>(h - 1), picture.pixels)
                        : moetest::EncodeMoe(picture);
                std::ofstream out(root / target / ("seed" + std::to_string(n++)), std::ios::binary);
                out.write(reinterpret_cast<const char*>(file.data()),
                          static_cast<std::streamsize>(file.size()));
            }
        }
    }
    return 0;
}
