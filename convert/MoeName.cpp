// SPDX-License-Identifier: MIT
#include "MoeName.h"

#include <algorithm>

bool HasFileNameSuffix(std::string_view name, std::string_view suffix) {
    if (name.size() <= suffix.size() || name.front() == '.') {
        return false;
    }
    // ASCII letter case only: the suffix is ASCII, and a locale must not change the answer.
    return std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(),
                      [](char lower, char c) {
                          return lower == (c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
                      });
}

bool IsMoeFileName(std::string_view name) {
    return HasFileNameSuffix(name, ".moe");
}

bool IsPictureFileName(std::string_view name) {
    return HasFileNameSuffix(name, ".bmp") || HasFileNameSuffix(name, ".png");
}
