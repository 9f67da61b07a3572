// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// Whether a bare file name ends in `suffix` (".moe") by the window's rule that every front
// end follows: that suffix in any letter case, more than that suffix, and not hidden (not
// beginning with "."). For ".moe", "a.MOE" is one; ".moe", ".a.moe" and "moe" are not.
bool HasFileNameSuffix(std::string_view name, std::string_view suffix);

// A MOE file name by that rule.
bool IsMoeFileName(std::string_view name);

// A picture file that bmp2moe reads: ".bmp" or ".png" by that rule.
bool IsPictureFileName(std::string_view name);
