// SPDX-License-Identifier: MIT
// Any bytes as a MOE file, decoded three ways that must agree byte for byte: the fast
// decoder on the whole file, the same decoder fed in pieces cut at places chosen from the
// input, and the tests' literal per-pixel reading of the format's rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "convert/MoeDecoder.h"
#include "support/ReferenceDecoder.h"

namespace {

struct Canvases {
    DecodeCanvas reference{}, whole{}, pieces{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto c = std::make_unique<Canvases>();
    moetest::ReferenceDecodeMoe({data, size}, c->reference);
    DecodeMoe({data, size}, c->whole);

    // The piece sizes come from the input's own bytes, so the fuzzer steers them too.
    MoeDecoder decoder(c->pieces);
    std::uint32_t state = 2166136261u;
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 16); ++i) {
        state = (state ^ data[i]) * 16777619u;
    }
    bool wantsMore = true;
    for (std::size_t at = 0; wantsMore && at < size;) {
        state = state * 1103515245u + 12345u;
        const std::size_t piece = std::min<std::size_t>(size - at, 1 + (state >> 16) % 600);
        // Each piece in a buffer of its own size, so a read past it is caught.
        const auto copy = std::make_unique<std::uint8_t[]>(piece);
        std::memcpy(copy.get(), data + at, piece);
        wantsMore = decoder.Feed({copy.get(), piece});
        at += piece;
    }
    if (wantsMore) {
        decoder.Finish();
    }

    if (std::memcmp(c->whole.data(), c->reference.data(), kCanvasBytes) != 0 ||
        std::memcmp(c->pieces.data(), c->reference.data(), kCanvasBytes) != 0) {
        std::abort();
    }
    c->reference.fill(0);
    c->whole.fill(0);
    c->pieces.fill(0);
    return 0;
}
