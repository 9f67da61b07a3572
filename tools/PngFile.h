// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "convert/ConvertFile.h"
#include "convert/MoeDecoder.h"

// A PNG file in memory, as the encoder made it.
struct PngBytes {
    std::unique_ptr<std::uint8_t, void (*)(void*)> data{nullptr, nullptr};
    std::size_t size = 0;
};

// The picture in the canvas's top-left `width` × `height` pixels as an 8-bit RGB PNG file;
// empty when the encoder has no memory for it.
PngBytes EncodePng(const DecodeCanvas& canvas, std::uint32_t width, std::uint32_t height);

// The PNG file's writer (a PictureWriter).
ConvertResult WritePng(const std::filesystem::path& destination, DecodeCanvas& canvas,
                       MoeHeader header, OutputSink sink);

// ConvertFile's conversion with a PNG file of the same pixels as the BMP file: the same
// reading, and written the same way (ReplaceFile), so nothing is at the destination until
// the file is complete. Never throws.
ConvertResult ConvertToPng(const std::filesystem::path& source,
                           const std::filesystem::path& destination,
                           const std::atomic<bool>* abandon = nullptr) noexcept;
