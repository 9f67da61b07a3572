// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <filesystem>

#include "ConvertResult.h"
#include "MoeDecoder.h"
#include "ReplaceFile.h"

// Converts the MOE file `source` into the 24-bit BMP file `destination`, replacing a file
// of that name once the new one is complete (see ReplaceFile). `abandon`, when given and
// set, gives the file up while it is being read (Cancelled; nothing is written). The
// buffers are the calling thread's, kept from file to file. Never throws, shows or logs
// anything.
ConvertResult ConvertFile(const FileAt& source, const OutputFile& destination,
                          const std::atomic<bool>* abandon = nullptr) noexcept;

// Where a finished output's bytes go, in order: ReplaceFile, or a stream such as standard
// output.
using OutputSink = ConvertResult (*)(const OutputFile& destination, std::span<iovec> pieces);

// Writes a read picture (rows 0 .. height - 1 of the canvas) as `destination` through `sink`.
using PictureWriter = ConvertResult (*)(const OutputFile& destination, DecodeCanvas& canvas,
                                        MoeHeader header, OutputSink sink);

// The BMP file's writer.
ConvertResult WriteBmp(const OutputFile& destination, DecodeCanvas& canvas, MoeHeader header,
                       OutputSink sink);

// ConvertFile with another output format: the same reading, the same guards, `write` as the
// last step.
ConvertResult ConvertWith(const FileAt& source, const OutputFile& destination,
                          const std::atomic<bool>* abandon, PictureWriter write) noexcept;
