// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The character at the start of `text` (not empty) when it is valid UTF-8: shortest form,
// no surrogates, at most U+10FFFF. length 0 when it is not.
struct Utf8Character {
    std::size_t length = 0;
    std::uint32_t code = 0;
};
Utf8Character ReadUtf8(std::string_view text);
