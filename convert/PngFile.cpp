// SPDX-License-Identifier: MIT
#include "PngFile.h"

#include <vector>

#include "convert/PngEncoder.h"
#include "convert/ThreadOwned.h"

// Encodes the canvas into a buffer its thread reuses, then hands the whole file to the sink as one
// piece; ConvertToPng passes this writer to ConvertWith. A failed encoding returns before the sink
// is called.
ConvertResult WritePng(const OutputFile& destination, DecodeCanvas& canvas, MoeHeader header,
                       OutputSink sink) {
    static ThreadOwned<std::vector<std::uint8_t>> owned;  // kept, as EncodePng's buffers are
    std::vector<std::uint8_t>* png = owned.Get();
    if (png == nullptr) {
        return {ConvertStatus::OutOfMemory};
    }
    if (const ConvertResult encoded = EncodePng(canvas, header.width, header.height, *png);
        !encoded.Ok()) {
        return encoded;
    }
    // Points into the thread's buffer, which the next WritePng on this thread overwrites.
    iovec piece = {png->data(), png->size()};
    return sink(destination, std::span(&piece, 1));
}

ConvertResult ConvertToPng(const FileAt& source, const OutputFile& destination,
                           const std::atomic<bool>* abandon) noexcept {
    return ConvertWith(source, destination, abandon, WritePng);
}
