// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

namespace moetest {

using Bytes = std::vector<std::uint8_t>;

// A picture as the tests think of it: width × height pixels of 3 bytes (blue, green,
// red), top row first, no padding.
struct Picture {
    int width = 0;
    int height = 0;
    Bytes pixels;

    const std::uint8_t* At(int x, int y) const { return &pixels[3 * (y * width + x)]; }
};

// A MOE file made of a header and the given code bytes, exactly that long.
Bytes MoeFile(std::uint16_t width, std::uint16_t height, const Bytes& stream);

// The tests' own greedy encoder: runs of 2 or more equal pixels become run codes (at most
// 128 each), everything else copy codes (at most 127 each). Codes cross rows freely.
Bytes EncodeMoe(const Picture& picture);

// What a picture is made of: long flat runs, noise, a mix like an illustration
// (gradients, solid shapes with outlines and soft edges, a patch of fine detail), or flat
// areas of a few colours with 15 % of the pixels differing slightly from their neighbours,
// as drawn pictures scaled with smoothing look (many short codes of both kinds), or flat
// art: the same areas without the specks, a few colours with hard edges.
enum class Texture { Runs, Noise, Mixed, Speckled, Flat };

Picture MakePicture(int width, int height, Texture texture, std::mt19937& random);

}  // namespace moetest
