// SPDX-License-Identifier: MIT
// Makes the end-to-end run's folder: COUNT pictures picNNN.moe of several sizes, an entry that
// sorts first (aa_unselected.moe) and one that is no picture (broken.moe), and beside them in
// EXPECTED the BMP file each picture must become, written by the tests' own reference. The
// middle picture sits behind 32 million empty run codes, so that the run lasts long enough to
// be seen under way.
// Usage: make_moe_files FOLDER EXPECTED COUNT
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "support/BmpReference.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_moe_files FOLDER EXPECTED COUNT\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1], expected = argv[2];
    const int count = std::stoi(argv[3]);
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(expected);
    std::mt19937 random(11);
    const std::pair<int, int> sizes[] = {{640, 480}, {640, 480}, {317, 211}, {1, 1}, {639, 479}};
    for (int i = 1; i <= count; ++i) {
        const auto [w, h] = sizes[i % 5];
        const auto picture =
            moetest::MakePicture(w, h, static_cast<moetest::Texture>(i % 3), random);
        char name[16];
        std::snprintf(name, sizeof name, "pic%03d", i);
        moetest::Bytes file = moetest::EncodeMoe(picture);
        if (i == count / 2) {
            file.insert(file.begin() + 4, std::size_t{128} << 20, 0);
        }
        moetest::WriteBytes(folder / (std::string(name) + ".moe"), file);
        moetest::WriteBytes(expected / (std::string(name) + ".bmp"), moetest::ExpectedBmp(picture));
    }
    moetest::WriteBytes(folder / "aa_unselected.moe", moetest::MoeFile(1, 1, {0x01, 1, 2, 3}));
    moetest::WriteBytes(folder / "broken.moe", moetest::MoeFile(0, 5, {0x01, 1, 2, 3}));
    return 0;
}
