// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "convert/MoeDecoder.h"

// A decoder written apart from the real one, for comparison: straight-line code for each
// code (one memcpy for a copy, a word pattern for a run) and a split only where a code
// crosses a row's end. It paints what the real decoder paints for pictures that fit the
// canvas and whose codes end with the picture, and nothing else is asked of it.
void BranchLightDecode(std::span<const std::uint8_t> file, DecodeCanvas& canvas);
