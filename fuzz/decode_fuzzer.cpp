// Any bytes at all as a MOE file: the decoder must stay inside the file and the canvas.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "convert/MoeDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto canvas = std::make_unique<DecodeCanvas>();
    DecodeMoe({data, size}, *canvas);
    return 0;
}
