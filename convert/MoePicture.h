// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "convert/ConvertResult.h"
#include "convert/FileAt.h"
#include "convert/MoeDecoder.h"
#include "convert/MoeReading.h"

// A decoded picture for outputs other than BMP files (previews, thumbnails, image plugins):
// canvas rows 0 to height - 1, columns 0 to width - 1 hold exactly the pixels the BMP file
// of the same MOE file stores, 3 bytes each (blue, green, red). Only those rows of the
// canvas are written (each cleared before it is read into, as for a conversion); the rest
// of it is left as the allocation gave it.
struct MoePicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::unique_ptr<DecodeCanvas> canvas;

    const std::uint8_t* Row(std::uint32_t y) const { return canvas->data() + y * kCanvasRowBytes; }
};

// Reads the file `source` into `picture` as a viewer does (ViewerReading: holes passed over,
// stopped after kViewerIdleBytes that add no pixel), with ConvertFile's reasons. `abandon`, when
// given and set, stops the reading between pieces (Cancelled). Never throws.
ConvertResult ReadPicture(const FileAt& source, MoePicture& picture,
                          const std::atomic<bool>* abandon = nullptr) noexcept;

// The same from any source of bytes (ReadMoe), for the image plugins.
ConvertResult ReadPicture(MoeSource& source, MoePicture& picture) noexcept;
