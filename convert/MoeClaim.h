// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Telling a MOE picture by its bytes alone, for readers that are given data without a name
// (the image plugins). A header is 4 bytes that many files begin with, so the codes are
// walked too: the data is taken for a MOE picture only when the codes from the header
// reach exactly the picture's last pixel (no code runs past it) and the data ends there,
// or at most kMoeClaimSlackBytes after it. A file cut short, one whose last code overshoots
// the picture and one that goes on after it are left to other readers; named *.moe they
// still read.

// How far the data must be looked at: the longest codes of a 640 × 480 picture (copies of
// 127 pixels, 924,019 bytes), the header and the slack, rounded up. Data longer than this
// never looks like a MOE picture.
inline constexpr std::size_t kMoeClaimPeekBytes = 1 << 20;

// Bytes allowed after the code that completes the picture (a writer's padding).
inline constexpr std::size_t kMoeClaimSlackBytes = 16;

// Whether `start`, the data's first bytes (all of them when there are fewer than
// kMoeClaimPeekBytes), looks like a MOE picture by the rule above.
bool LooksLikeMoe(std::span<const std::uint8_t> start);
