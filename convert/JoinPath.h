// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// `name` after `folder` with one separator between them: none is added after a folder that
// already ends in one (the root), and an empty folder gives a path from the root.
std::string JoinPath(std::string_view folder, std::string_view name);
