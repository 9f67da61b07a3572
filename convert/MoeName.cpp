// SPDX-License-Identifier: MIT
#include "MoeName.h"

#include <algorithm>

bool IsMoeFileName(std::string_view name) {
    constexpr std::string_view kSuffix = ".moe";
    if (name.size() <= kSuffix.size() || name.front() == '.') {
        return false;
    }
    // ASCII letter case only: the suffix is ASCII, and a locale must not change the answer.
    return std::equal(kSuffix.begin(), kSuffix.end(), name.end() - kSuffix.size(),
                      [](char lower, char c) {
                          return lower == (c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
                      });
}
