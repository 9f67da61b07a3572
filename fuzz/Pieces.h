// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// Hands `data` to `feed` in pieces whose sizes come from the input's own bytes, so the
// fuzzer steers them too; each piece is in a buffer of its own size, so a read past it is
// caught. Stops when `feed` returns false; returns whether every piece was taken.
template <class Feed>
bool FeedInPieces(const std::uint8_t* data, std::size_t size, Feed feed) {
    std::uint32_t state = 2166136261u;
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 16); ++i) {
        state = (state ^ data[i]) * 16777619u;
    }
    for (std::size_t at = 0; at < size;) {
        state = state * 1103515245u + 12345u;
        const std::size_t piece = std::min<std::size_t>(size - at, 1 + (state >> 16) % 600);
        const auto copy = std::make_unique<std::uint8_t[]>(piece);
        std::memcpy(copy.get(), data + at, piece);
        if (!feed(copy.get(), piece)) {
            return false;
        }
        at += piece;
    }
    return true;
}
