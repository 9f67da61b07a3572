// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// How much of a source file's name its output keeps.
enum class NameRule {
    FirstDot,  // everything before the first "." (the window's): "ev01.part1.moe" → "ev01"
    Full,      // everything before the last ".": "ev01.part1.moe" → "ev01.part1"
};

// The output file name for a source file name: what `rule` keeps of it, then `suffix`
// (".bmp"). A name without "." is kept whole: "noext" → "noext.bmp".
std::string OutputFileName(std::string_view sourceName, NameRule rule, std::string_view suffix);

// The window's BMP file name for a MOE file name: "title01.moe" → "title01.bmp",
// "a.b.moe" → "a.bmp".
std::string BmpFileName(std::string_view moeName);
