// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Uncompressed 24-bit BMP: a 14-byte file header, a 40-byte info header, then the rows
// bottom-up, each padded to a multiple of 4 bytes.
inline constexpr std::size_t kBmpHeaderBytes = 54;

using BmpHeaders = std::array<std::uint8_t, kBmpHeaderBytes>;

// Bytes per stored row: 3 bytes a pixel, then (width AND 3) fill bytes.
constexpr std::uint32_t RowBytes(std::uint32_t width) {
    return 3 * width + (width & 3);
}

// Both headers for a picture of `width` × `height` (each 1 to 65,535).
BmpHeaders MakeBmpHeaders(std::uint32_t width, std::uint32_t height);
