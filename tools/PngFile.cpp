// SPDX-License-Identifier: MIT
#include "PngFile.h"

#include <sys/uio.h>

#include <new>

#include "convert/ConvertFile.h"
#include "convert/ReplaceFile.h"

// Encodes a decoded canvas as a PNG in memory before the sink is called, so running out of memory
// there writes nothing. ConvertToPng has ConvertWith do the reading and lends it this writer.
ConvertResult WritePng(const OutputFile& destination, DecodeCanvas& canvas, MoeHeader header,
                       OutputSink sink) {
    PngBytes png = EncodePng(canvas, header.width, header.height);
    if (!png.data) {
        return {ConvertStatus::OutOfMemory};
    }
    // The piece only points into png, which therefore has to outlive the sink call.
    iovec piece = {png.data.get(), png.size};
    return sink(destination, std::span(&piece, 1));
}

ConvertResult ConvertToPng(const FileAt& source, const OutputFile& destination,
                           const std::atomic<bool>* abandon) noexcept {
    return ConvertWith(source, destination, abandon, WritePng);
}
