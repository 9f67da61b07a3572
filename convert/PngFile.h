// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <filesystem>

#include "convert/ConvertFile.h"
#include "convert/MoeDecoder.h"

// The PNG file's writer (a PictureWriter).
ConvertResult WritePng(const OutputFile& destination, DecodeCanvas& canvas, MoeHeader header,
                       OutputSink sink);

// ConvertFile's conversion with a PNG file of the same pixels as the BMP file: the same
// reading, and written the same way (ReplaceFile), so nothing is at the destination until
// the file is complete. Never throws.
ConvertResult ConvertToPng(const FileAt& source, const OutputFile& destination,
                           const std::atomic<bool>* abandon = nullptr) noexcept;
