// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "convert/ConvertResult.h"
#include "convert/FileAt.h"

// A file open for reading, closed with its owner. Errors are the system's numbers (errno on
// POSIX, GetLastError's code on Windows), as ConvertResult and ErrorText take them.
class SourceFile {
  public:
    SourceFile() = default;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    ~SourceFile();

    // Opens `source` for reading if it is a regular file, and takes its size: SourceNotOpened
    // (with the system's reason), SourceUnreadable, SourceIsFolder or SourceNotRegular
    // otherwise. A FIFO of that name does not stall the open; it is refused.
    ConvertResult Open(const FileAt& source);
    // The size when it was opened.
    std::uint64_t Size() const { return size_; }
    // Reads into all of `into` from `offset`, fewer bytes only where the file ends: how many,
    // or -1 with the system's error in `error`.
    std::int64_t ReadAt(std::span<std::uint8_t> into, std::uint64_t offset, int& error) const;
    // Where data lies next at or after `from` (SEEK_DATA): Size() when only a hole follows;
    // nothing when the file system cannot tell.
    std::optional<std::uint64_t> DataFrom(std::uint64_t from) const;
    // Where the first hole at or after `from` begins (SEEK_HOLE); Size() when none is known.
    std::uint64_t HoleFrom(std::uint64_t from) const;

  private:
    std::intptr_t handle_ = -1;  // a descriptor, or a HANDLE (INVALID_HANDLE_VALUE is -1 too)
    std::uint64_t size_ = 0;
};
