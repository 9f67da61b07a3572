// SPDX-License-Identifier: MIT
#pragma once

#include "support/MoeEncoder.h"

namespace moetest {

// The kinds of picture the benchmarks time, flat art among them: each made by MakePicture
// with a generator seeded with 7.
struct PictureKind {
    const char* name;
    Texture texture;
    int width, height;
};

inline constexpr PictureKind kPictureKinds[] = {
    {"runs", Texture::Runs, 640, 480},          {"127-pixel copies", Texture::Noise, 640, 480},
    {"illustration", Texture::Mixed, 640, 480}, {"speckled", Texture::Speckled, 640, 480},
    {"flat art", Texture::Flat, 640, 480},      {"small", Texture::Mixed, 64, 48}};
inline constexpr unsigned kPictureKindSeed = 7;

}  // namespace moetest
