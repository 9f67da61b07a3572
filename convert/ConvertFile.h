#pragma once

#include <filesystem>
#include <string_view>

// What became of one file. Only Written leaves a file at the destination.
enum class ConvertResult {
    Written,
    SourceNotOpened,   // missing, no access, or not a regular file
    SourceUnreadable,  // its size or its bytes could not be read
    SourceEmpty,
    SourceTooShort,  // fewer bytes than the 4-byte header
    NotAPicture,     // width or height 0, or beyond 640 × 480
    OutOfMemory,
    OutputNotCreated,  // the destination folder takes no new file, or none at that name
    WriteFailed,       // the disk refused the bytes; an existing file there is unchanged
};

// Converts the MOE file `source` into the 24-bit BMP file `destination`, replacing a file
// of that name. Never throws, shows or logs anything.
ConvertResult ConvertFile(const std::filesystem::path& source,
                          const std::filesystem::path& destination) noexcept;

// The reason in plain English, for messages and logs of callers.
std::string_view Describe(ConvertResult result);
