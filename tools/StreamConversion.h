// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <filesystem>
#include <span>

#include "convert/ConvertFile.h"

// The one conversion of a command line whose input or output is a standard stream:
// `source` "-" reads standard input to its end, `destination` "-" writes standard output;
// any other name as ConvertWith does. Written to standard output, the bytes go out once the
// picture is complete, so a file that cannot be read writes nothing there. Never throws.
ConvertResult ConvertThroughStreams(const std::filesystem::path& source,
                                    const std::filesystem::path& destination,
                                    const std::atomic<bool>* abandon, PictureWriter write) noexcept;

// bmp2moe's one conversion through standard streams, as ConvertThroughStreams: `source` "-"
// reads a BMP or PNG file from standard input (ReadPictureStream), `destination` "-" gets the
// MOE file once it is encoded. Never throws.
ConvertResult ConvertPictureThroughStreams(const std::filesystem::path& source,
                                           const std::filesystem::path& destination,
                                           const std::atomic<bool>* abandon) noexcept;
