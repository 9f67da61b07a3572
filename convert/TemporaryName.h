// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// A name for an output file under way, made in the target's folder: one that the file lists
// never show (a dot file without the .moe ending) and that fits any file system's name limit.
// Random; the exclusive create that takes it settles a collision.
std::string TemporaryName();
