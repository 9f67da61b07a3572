// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>

#include "convert/MoeDecoder.h"

// A PNG file in memory, as the encoder made it.
struct PngBytes {
    std::unique_ptr<std::uint8_t, void (*)(void*)> data{nullptr, nullptr};
    std::size_t size = 0;
};

// The picture in the canvas's top-left `width` × `height` pixels as an 8-bit RGB PNG file;
// empty when the encoder has no memory for it.
PngBytes EncodePng(const DecodeCanvas& canvas, std::uint32_t width, std::uint32_t height);
