// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The BMP file name for a MOE file name: everything before the first "." followed by
// ".bmp" ("title01.moe" → "title01.bmp", "a.b.moe" → "a.bmp"); a name without "." gets
// ".bmp" appended.
std::string BmpFileName(std::string_view moeName);
