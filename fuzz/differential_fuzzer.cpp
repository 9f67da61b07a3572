// SPDX-License-Identifier: MIT
// Any bytes as a MOE file, decoded three ways that must agree byte for byte: the fast
// decoder on the whole file, the same decoder fed in pieces cut at places chosen from the
// input, and the tests' literal per-pixel reading of the format's rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Pieces.h"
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

    MoeDecoder decoder(c->pieces);
    const bool wantsMore = FeedInPieces(data, size, [&](const std::uint8_t* piece, std::size_t n) {
        return decoder.Feed({piece, n});
    });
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
