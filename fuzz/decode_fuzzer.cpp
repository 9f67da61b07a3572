// SPDX-License-Identifier: MIT
// Any bytes at all as a MOE file: the decoder must stay inside the file and the canvas.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "convert/MoeDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One canvas for every input: what is checked here is where the decoder reads and
    // writes, not what it leaves, and clearing 900 KB would be most of each run.
    static const auto canvas = std::make_unique<DecodeCanvas>();
    DecodeMoe({data, size}, *canvas);
    return 0;
}
