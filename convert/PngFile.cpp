// SPDX-License-Identifier: MIT
#include "PngFile.h"

#include <vector>

#include "convert/PngEncoder.h"

ConvertResult WritePng(const OutputFile& destination, DecodeCanvas& canvas, MoeHeader header,
                       OutputSink sink) {
    thread_local std::vector<std::uint8_t> png;  // kept, as EncodePng's buffers are
    if (const ConvertResult encoded = EncodePng(canvas, header.width, header.height, png);
        !encoded.Ok()) {
        return encoded;
    }
    iovec piece = {png.data(), png.size()};
    return sink(destination, std::span(&piece, 1));
}

ConvertResult ConvertToPng(const FileAt& source, const OutputFile& destination,
                           const std::atomic<bool>* abandon) noexcept {
    return ConvertWith(source, destination, abandon, WritePng);
}
