// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "convert/ConvertResult.h"
#include "convert/MoeDecoder.h"

// The picture in the canvas's top-left `width` × `height` pixels as a PNG file of exactly
// those pixels, in `png`. The form is chosen per picture, as encoders that do well on flat
// art do: a picture of at most 256 colours is stored as a palette of them with the fewest
// bits a pixel that hold its indices (1, 2, 4 or 8), at strong compression (such pictures
// are small and compress fast); any other as 8-bit RGB, compressed as a sample of its first
// rows calls for: by DeflateScanLines where the rows repeat the pixel before, the line
// above or a few bytes seen before (runs, illustrations, specks on flat art), at libdeflate's
// fastest level where they shrink less, and stored as they are where they do not compress. Rows are
// not filtered: on MOE pictures the filters cost more bytes than they save. Ok when encoded;
// OutOfMemory when the buffers cannot be had, the only way it can fail. Never throws.
ConvertResult EncodePng(const DecodeCanvas& canvas, std::uint32_t width, std::uint32_t height,
                        std::vector<std::uint8_t>& png) noexcept;
