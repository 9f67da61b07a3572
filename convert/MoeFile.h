// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <filesystem>

#include "ConvertResult.h"
#include "FileAt.h"
#include "MoeDecoder.h"
#include "MoeReading.h"
#include "MoeSurvey.h"

// Reads the MOE file `source` into `canvas`, the first step of every conversion and view:
// opens it (a regular file), then ReadMoe, which tells what the canvas holds afterwards.
// The file is read as far as its size when it was opened; holes of a sparse file are passed
// over unread (SEEK_DATA, SEEK_HOLE), as the zeros they read as. Never throws.
ConvertResult ReadMoeFile(const FileAt& source, DecodeCanvas& canvas, MoeHeader& header,
                          const MoeReadOptions& options) noexcept;
// As a conversion reads: up to the picture's end, however much padding comes first.
inline ConvertResult ReadMoeFile(const FileAt& source, DecodeCanvas& canvas, MoeHeader& header,
                                 const std::atomic<bool>* abandon = nullptr) noexcept {
    return ReadMoeFile(source, canvas, header, MoeReadOptions{abandon});
}

// ReadMoeFile from the descriptor `fd`, open for reading and read to its end (standard input,
// a pipe), which stays the caller's. Never throws.
ConvertResult ReadMoeStream(int fd, DecodeCanvas& canvas, MoeHeader& header,
                            const std::atomic<bool>* abandon = nullptr) noexcept;
// SurveyMoe of the descriptor `fd` read as ReadMoeStream reads it. Never throws.
ConvertResult SurveyMoeStream(int fd, MoeSurvey& survey) noexcept;

// ReadMoeFile into the calling thread's canvas, kept from file to file (taking and faulting
// in 900 KB anew costs more than converting a small picture); `canvas` then points at it.
// For conversions, which are done with the canvas before they read the next file.
ConvertResult ReadMoeFileForThread(const FileAt& source, DecodeCanvas*& canvas, MoeHeader& header,
                                   const std::atomic<bool>* abandon = nullptr) noexcept;
