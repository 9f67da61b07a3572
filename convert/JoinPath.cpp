// SPDX-License-Identifier: MIT
#include "convert/JoinPath.h"

#include "convert/platform/PathSeparator.h"

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // Emptiness is tested first: size() - 1 would wrap to npos, LastSeparator's answer for no
    // separator.
    if (path.empty() || LastSeparator(path) != path.size() - 1) {
        path += '/';
    }
    path += name;
    return path;
}
