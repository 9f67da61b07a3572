// SPDX-License-Identifier: MIT
#include "MoeClaim.h"

#include "MoeDecoder.h"

bool LooksLikeMoe(std::span<const std::uint8_t> start) {
    if (start.size() < kMoeHeaderBytes || start.size() >= kMoeClaimPeekBytes) {
        return false;
    }
    const MoeHeader header = MoeHeader::Read(start.data());
    if (!header.FitsCanvas()) {
        return false;
    }
    // Pixels fill the rows of a picture that fits the canvas one after another, so the
    // picture ends after width × height of them.
    const std::uint64_t pixels = std::uint64_t{header.width} * header.height;
    std::uint64_t put = 0;
    std::size_t at = kMoeHeaderBytes;
    while (put < pixels) {
        if (at == start.size()) {
            return false;
        }
        const unsigned control = start[at];
        const unsigned count = control > 0x80 ? control - 0x80 : control;
        const std::size_t bytes = 1 + (control > 0x80 ? count : 1) * kPixelBytes;
        if (start.size() - at < bytes) {
            return false;
        }
        put += count;
        at += bytes;
    }
    return put == pixels && start.size() - at <= kMoeClaimSlackBytes;
}
