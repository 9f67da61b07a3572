// SPDX-License-Identifier: MIT
#include "convert/JoinPath.h"

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.ends_with('/')) {
        path += '/';
    }
    path += name;
    return path;
}
