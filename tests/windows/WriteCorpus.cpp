// SPDX-License-Identifier: MIT
// Writes the corpus that same-as-linux converts with both builds' moe2bmp, into FOLDER/in:
// every texture of the tests' encoder at sizes that take each BMP row padding, single rows
// and columns and the largest picture; the same pictures cut short and with bytes after
// their end; and the fuzzing corpus's hard inputs (HARD, files of any name), as MOE files.
// Usage: write_corpus FOLDER HARD
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_corpus FOLDER HARD\n");
        return 2;
    }
    const fs::path in = fs::path(argv[1]) / "in";
    fs::remove_all(in);
    for (const char* part : {"pictures", "cut", "longer"}) {
        fs::create_directories(in / part);
    }
    const struct {
        const char* name;
        moetest::Texture texture;
    } textures[] = {{"runs", moetest::Texture::Runs},
                    {"noise", moetest::Texture::Noise},
                    {"mixed", moetest::Texture::Mixed},
                    {"speckled", moetest::Texture::Speckled},
                    {"flat", moetest::Texture::Flat}};
    const std::pair<int, int> sizes[] = {{1, 1},   {2, 3},     {3, 2},    {5, 7},
                                         {17, 5},  {64, 48},   {129, 3},  {640, 1},
                                         {1, 480}, {333, 201}, {640, 480}};
    std::mt19937 random(23);
    for (const auto& texture : textures) {
        for (const auto& [width, height] : sizes) {
            const std::string name = std::string(texture.name) + "-" + std::to_string(width) + "x" +
                                     std::to_string(height);
            const moetest::Bytes file =
                moetest::EncodeMoe(moetest::MakePicture(width, height, texture.texture, random));
            moetest::WriteBytes(in / "pictures" / (name + ".moe"), file);
            moetest::WriteBytes(
                in / "cut" / (name + ".moe"),
                moetest::Bytes(file.begin(), file.begin() + static_cast<long>(file.size() / 2)));
            moetest::Bytes longer = file;
            longer.insert(longer.end(), 100, 0x81);
            moetest::WriteBytes(in / "longer" / (name + ".moe"), longer);
        }
    }
    for (const fs::directory_entry& hard : fs::directory_iterator(argv[2])) {
        fs::create_directories(in / "hard");
        fs::copy_file(hard.path(), in / "hard" / (hard.path().filename().string() + ".moe"));
    }
    return 0;
}
