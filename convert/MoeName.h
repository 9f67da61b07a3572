// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// Whether a bare file name is a MOE file name, by the window's rule that every front end
// follows: it ends in ".moe" in any letter case, holds more than that suffix, and is not
// hidden (does not begin with "."). "a.MOE" is one; ".moe", ".a.moe" and "moe" are not.
bool IsMoeFileName(std::string_view name);
