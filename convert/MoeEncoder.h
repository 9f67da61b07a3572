// SPDX-License-Identifier: MIT
#pragma once

// The shortest MOE file of a picture.
//
// The decoder puts the codes' pixels out in reading order and ends after the code that
// completes the picture, so a stream that paints exactly the picture (nothing past its
// last pixel) is a cut of the picture's W × H pixels, read as one sequence across the row
// ends, into pieces of two kinds:
//
//   run of n    n = 1..128 equal pixels   4 bytes
//   copy of n   n = 1..127 pixels         1 + 3n bytes
//
// Zero-length runs only add bytes, so there are none. The shortest stream comes from one
// pass over the pixels, keeping for each prefix of i pixels:
//
//   F(i)  the fewest bytes that code exactly the first i pixels; never less than F(i - 1),
//         since the last pixel can always be taken off the last code without adding bytes;
//   C(i)  the fewest bytes for the first i pixels when the last code is a copy, and the
//         shortest such copy L(i). A copy of the same bytes that is longer, or one that
//         costs a byte more whatever its length, can never end a shorter stream: the
//         shorter copy can be extended wherever the longer one can, and where it cannot it
//         is closed and a new copy started for the one byte of its code.
//
//   C(i) = F(i - 1) + 3, the copy extended, where C(i - 1) = F(i - 1) and L(i - 1) < 127
//          (a copy that costs more than F(i - 1) gains nothing over a new one); else
//          F(i - 1) + 4, a new copy of one pixel;
//   F(i) = the cheaper of C(i) and F(j) + 4, a run of the pixels j .. i - 1 with j as far
//          back as the run may go (128 pixels, and the start of the stretch of equal pixels
//          that pixel i - 1 ends): F never falls, so the longest run is the cheapest.
//
// So C(i) matters only through whether it equals F(i): the state after each prefix is F,
// that flag and L. Inside a stretch of equal pixels the steps repeat every 128 pixels and
// between pixels unlike both neighbours they only count L up, so each such stretch is
// taken in one step (the formulas are at Choice in the source); the time is linear in the
// pixels with a small constant. Besides the file, the memory is one byte a pixel (the last
// code of each prefix, which is also the control byte the file holds), and the file is
// written from its end back.
//
// Ties: of all the shortest streams the one chosen is, reading its codes from the last
// back: a run rather than a copy wherever either can end a shortest stream of the pixels
// up to there; of the runs the longest; of the copies the shortest. So the same picture
// always gives the same bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/ConvertResult.h"

// A picture in memory: `height` rows of `width` pixels of 3 bytes (blue, green, red), row 0
// at `pixels` and each row `stride` bytes after the one before.
struct PictureRows {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const std::uint8_t* pixels = nullptr;
    std::size_t stride = 0;
};

// Makes `file` the shortest MOE file (header and codes) that decodes to exactly `picture`.
// Ok when encoded; NotAPicture for a picture outside 1 × 1 to 640 × 480,
// OutOfMemory when the buffers cannot be had. Never throws.
ConvertResult EncodeMoe(const PictureRows& picture, std::vector<std::uint8_t>& file) noexcept;
