// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "convert/ConvertFile.h"
#include "convert/ConvertResult.h"
#include "convert/FileAt.h"
#include "convert/MoeEncoder.h"
#include "convert/ReplaceFile.h"

// A picture read from a BMP or PNG file: `height` rows of `width` pixels of 3 bytes (blue,
// green, red), top row first, no padding.
struct RgbPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;

    PictureRows Rows() const { return {width, height, pixels.data(), 3 * std::size_t{width}}; }
};

// Reads `source`, told by its first bytes: an uncompressed BMP file of 24 or 32 bits a pixel
// (rows bottom-up or top-down; the fourth byte of a 32-bit pixel is not used), or a PNG file
// of any kind (libspng, to 8-bit RGB), every pixel fully opaque. A picture must be 1 × 1 to
// 640 × 480 pixels. Ok when read; else the file's failure (SourceNotOpened, ...),
// NotAPictureFile, PictureTooLarge, PictureKindNotRead, PictureTransparent, PictureDamaged
// or OutOfMemory. A file is read only as far as its picture goes and at most 64 MiB of it,
// so memory stays bounded whatever its size. Never throws.
ConvertResult ReadPictureFile(const FileAt& source, RgbPicture& picture) noexcept;

// ReadPictureFile from the descriptor `fd`, open for reading (standard input, a pipe), which
// stays the caller's: read to its end, or 64 MiB of it as a file is. Never throws.
ConvertResult ReadPictureStream(int fd, RgbPicture& picture) noexcept;

// Gives the shortest MOE file of `picture` (EncodeMoe) to `sink` as `destination`; `abandon`,
// when set, gives it up before anything is written (Cancelled). Never throws.
ConvertResult WriteMoe(const RgbPicture& picture, const OutputFile& destination,
                       const std::atomic<bool>* abandon, OutputSink sink) noexcept;

// Reads `source` and writes the shortest MOE file of its picture (EncodeMoe) as
// `destination`, replacing a file of that name only once complete (ReplaceFile). `abandon`,
// when set, gives it up before the output is written (Cancelled). Never throws.
ConvertResult ConvertToMoe(const FileAt& source, const OutputFile& destination,
                           const std::atomic<bool>* abandon) noexcept;
