#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The fixed field a MOE picture is painted into: 480 rows of 640 pixels of 3 bytes
// (blue, green, red), top row first.
inline constexpr std::size_t kCanvasWidth = 640;
inline constexpr std::size_t kCanvasHeight = 480;
inline constexpr std::size_t kPixelBytes = 3;
inline constexpr std::size_t kCanvasRowBytes = kCanvasWidth * kPixelBytes;
inline constexpr std::size_t kCanvasBytes = kCanvasRowBytes * kCanvasHeight;

using DecodeCanvas = std::array<std::uint8_t, kCanvasBytes>;

// The 4-byte header at the start of every MOE file: little-endian width and height.
inline constexpr std::size_t kMoeHeaderBytes = 4;

// Paints the MOE file `file` (header included) into `canvas`, which the caller has
// zero-filled. Writes only pixels, never reads outside `file` and never writes outside
// the canvas; a malformed or cut-off file simply leaves less painted.
void DecodeMoe(std::span<const std::uint8_t> file, DecodeCanvas& canvas);
