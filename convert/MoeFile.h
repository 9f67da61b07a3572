// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <filesystem>

#include "ConvertResult.h"
#include "MoeDecoder.h"

// Reads the MOE file `source` into `canvas`, the first step of every conversion: opens it,
// checks its header (a picture of 1 × 1 to 640 × 480 in `header`), clears the canvas where
// the picture's rows lie and decodes the file in pieces of a fixed size, so memory stays
// the same whatever the file's size; reading stops as soon as the picture is complete.
// Canvas rows 0 .. height - 1 then hold the picture, each followed by at least 3 zero
// bytes where it is narrower than the canvas. Returns Written when the picture is in the
// canvas, else why not; `abandon`, when given and set, stops the reading between pieces
// (Cancelled). Never throws.
ConvertResult ReadMoeFile(const std::filesystem::path& source, DecodeCanvas& canvas,
                          MoeHeader& header, const std::atomic<bool>* abandon = nullptr) noexcept;

// ReadMoeFile from the descriptor `fd`, open for reading and read to its end (standard input,
// a pipe), which stays the caller's. Never throws.
ConvertResult ReadMoeStream(int fd, DecodeCanvas& canvas, MoeHeader& header,
                            const std::atomic<bool>* abandon = nullptr) noexcept;

// ReadMoeFile into the calling thread's canvas, kept from file to file (taking and faulting
// in 900 KB anew costs more than converting a small picture); `canvas` then points at it.
// For conversions, which are done with the canvas before they read the next file.
ConvertResult ReadMoeFileForThread(const std::filesystem::path& source, DecodeCanvas*& canvas,
                                   MoeHeader& header,
                                   const std::atomic<bool>* abandon = nullptr) noexcept;
