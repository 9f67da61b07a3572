// SPDX-License-Identifier: MIT
#include "convert/platform/PathSeparator.h"

std::size_t LastSeparator(std::string_view path) {
    return path.rfind('/');
}
