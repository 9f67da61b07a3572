// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

// Where the last folder separator of `path` stands, npos where it has none: '/', and on
// Windows '\' as well (on POSIX a backslash is part of a name).
std::size_t LastSeparator(std::string_view path);
