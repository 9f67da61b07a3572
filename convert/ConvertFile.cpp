// SPDX-License-Identifier: MIT
#include "ConvertFile.h"

#include <array>
#include <new>

#include "BmpFormat.h"
#include "MoeFile.h"
#include "ReplaceFile.h"

// The stored rows are the canvas rows bottom-up, each with its fill bytes, which are the
// zeros that follow the picture's last column in the canvas: they are written straight
// from the canvas rather than copied into a block of their own first.
ConvertResult WriteBmp(const OutputFile& destination, DecodeCanvas& canvas, MoeHeader header,
                       OutputSink sink) {
    BmpHeaders headers = MakeBmpHeaders(header.width, header.height);
    std::array<iovec, 1 + kCanvasHeight> pieces;
    pieces[0] = {headers.data(), headers.size()};
    for (std::size_t j = 0; j < header.height; ++j) {
        pieces[1 + j] = {canvas.data() + (header.height - 1 - j) * kCanvasRowBytes,
                         RowBytes(header.width)};
    }
    return sink(destination, std::span(pieces).first(1 + header.height));
}

ConvertResult ConvertWith(const FileAt& source, const OutputFile& destination,
                          const std::atomic<bool>* abandon, PictureWriter write) noexcept {
    try {
        DecodeCanvas* canvas = nullptr;
        MoeHeader header;
        if (const ConvertResult read = ReadMoeFileForThread(source, canvas, header, abandon);
            !read.Ok()) {
            return read;
        }
        return write(destination, *canvas, header, ReplaceFile);
    } catch (const std::bad_alloc&) {
        return {ConvertStatus::OutOfMemory};  // building the temporary file's path
    }
}

ConvertResult ConvertFile(const FileAt& source, const OutputFile& destination,
                          const std::atomic<bool>* abandon) noexcept {
    return ConvertWith(source, destination, abandon, WriteBmp);
}
