// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

// Where the last folder separator of `path` stands, npos where it has none: '/', and on
// Windows '\' as well (on POSIX a backslash is part of a name).
std::size_t LastSeparator(std::string_view path);

// The longest path the system's calls take, in bytes of UTF-8, its ending NUL left out:
// PATH_MAX's on POSIX; on Windows 32,767 UTF-16 units (through "\\?\"), 3 bytes each at most.
extern const std::size_t kLongestPath;
