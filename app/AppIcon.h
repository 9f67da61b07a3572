// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <vector>

// The program's icon as PNG files, one per size, rendered from data/icons/bmpconv.svg when
// the program is built.
std::vector<std::string_view> AppIconPictures();
