// SPDX-License-Identifier: MIT
// Any bytes as scan lines through the scan-line compressor and back through libdeflate's
// decompressor, which shares no code with it: the stream must inflate to exactly those bytes.
// The first two bytes choose the line's length (1..65536), the third the pixel's (1..4); the
// rest, cut to whole lines, are the lines.
#include <libdeflate.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "convert/ScanLineDeflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const std::size_t lineBytes = 1 + (data[0] | data[1] << 8);
    const std::size_t pixelBytes = 1 + data[2] % 4;
    const std::span<const std::uint8_t> lines(data + 3, (size - 3) / lineBytes * lineBytes);

    static std::vector<std::uint8_t> zlib;
    const std::size_t packed = DeflateScanLines(lines, lineBytes, pixelBytes, zlib);
    static libdeflate_decompressor* const decompressor = libdeflate_alloc_decompressor();
    // Room for a byte more than the lines, so that a stream of more is caught too.
    std::vector<std::uint8_t> inflated(lines.size() + 1);
    std::size_t got = 0;
    if (decompressor == nullptr || packed > zlib.size() ||
        libdeflate_zlib_decompress(decompressor, zlib.data(), packed, inflated.data(),
                                   inflated.size(), &got) != LIBDEFLATE_SUCCESS ||
        got != lines.size() || !std::equal(lines.begin(), lines.end(), inflated.begin())) {
        std::abort();
    }
    return 0;
}
