// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A zlib stream of PNG scan lines (each `lineBytes` long, its filter byte included) in the
// first bytes of `zlib` (grown when short, never shrunk: a buffer kept from call to call);
// returns their count. It looks only where pictures repeat themselves: the pixel before
// (`pixelBytes` back) and the line above, found for all bytes at once by comparing them 16 at
// a time, and, where neither repeats, the last place the same three bytes stood. A general
// match finder hashes and remembers every byte, also inside a run it has already matched;
// this one looks once a match, which on run-length art and specks on flat art is a few times
// faster at about the size of libdeflate's fastest level. Where specks make every choice a
// guess, it walks the two halves in turn without branches. Blocks of dynamic Huffman codes,
// greedy parsing. Throws std::bad_alloc.
std::size_t DeflateScanLines(std::span<const std::uint8_t> lines, std::size_t lineBytes,
                             std::size_t pixelBytes, std::vector<std::uint8_t>& zlib);
