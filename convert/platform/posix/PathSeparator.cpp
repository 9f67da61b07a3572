// SPDX-License-Identifier: MIT
#include "convert/platform/PathSeparator.h"

#include <limits.h>

// Finds a path's last slash, or npos without one.
std::size_t LastSeparator(std::string_view path) {
    return path.rfind('/');
}

// PATH_MAX counts the terminating null, which is left out here.
const std::size_t kLongestPath = PATH_MAX - 1;
