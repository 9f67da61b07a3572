// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <filesystem>

#include "PngEncoder.h"
#include "convert/ConvertFile.h"
#include "convert/MoeDecoder.h"

// The PNG file's writer (a PictureWriter).
ConvertResult WritePng(const std::filesystem::path& destination, DecodeCanvas& canvas,
                       MoeHeader header, OutputSink sink);

// ConvertFile's conversion with a PNG file of the same pixels as the BMP file: the same
// reading, and written the same way (ReplaceFile), so nothing is at the destination until
// the file is complete. Never throws.
ConvertResult ConvertToPng(const std::filesystem::path& source,
                           const std::filesystem::path& destination,
                           const std::atomic<bool>* abandon = nullptr) noexcept;
