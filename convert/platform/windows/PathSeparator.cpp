// SPDX-License-Identifier: MIT
#include "convert/platform/PathSeparator.h"

// Finds the last separator, as Windows accepts both slashes.
std::size_t LastSeparator(std::string_view path) {
    return path.find_last_of("/\\");
}

const std::size_t kLongestPath = 32767 * 3;
