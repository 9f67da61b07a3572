// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "convert/ConvertResult.h"
#include "convert/MoeDecoder.h"

// A decoded picture for outputs other than BMP files (previews, thumbnails, image plugins):
// canvas rows 0 to height - 1, columns 0 to width - 1 hold exactly the pixels the BMP file
// of the same MOE file stores, 3 bytes each (blue, green, red).
struct MoePicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::unique_ptr<DecodeCanvas> canvas;

    const std::uint8_t* Row(std::uint32_t y) const { return canvas->data() + y * kCanvasRowBytes; }
};

// Whether the first bytes of a file are the header of a picture that fits the canvas:
// width 1 to 640, height 1 to 480. Fewer than 4 bytes never are.
bool PlausibleMoeHeader(std::span<const std::uint8_t> bytes);

// Decodes the whole file `file`, already in memory. Written here means decoded; otherwise
// SourceEmpty, SourceTooShort, NotAPicture or OutOfMemory, as ConvertFile judges the same
// bytes.
ConvertResult DecodePicture(std::span<const std::uint8_t> file, MoePicture& picture) noexcept;

// Reads the file `source` and decodes it (ReadMoeFile); the reasons are ConvertFile's for
// the same file. `abandon`, when given and set, stops the reading between pieces (Cancelled).
ConvertResult ReadPicture(const std::filesystem::path& source, MoePicture& picture,
                          const std::atomic<bool>* abandon = nullptr) noexcept;
