// SPDX-License-Identifier: MIT
#include "ConvertFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "BmpFormat.h"
#include "MoeFile.h"
#include "ReplaceFile.h"
#include "ThreadOwned.h"

namespace {

// A file up to this size is put together in the thread's own block and written at once:
// for a 64 × 48 picture the write of its 49 pieces (headers and rows) cost about a
// microsecond more than a copy and one write, which wins up to about 200 × 150 pixels;
// beyond about 320 × 240 the copy costs more than the pieces.
constexpr std::size_t kGatheredBytes = 128 << 10;

using GatherBlock = std::array<std::uint8_t, kGatheredBytes>;

}  // namespace

// The stored rows are the canvas rows bottom-up, each with its fill bytes, which are the
// zeros that follow the picture's last column in the canvas: they are written straight
// from the canvas (or copied from it into one block) rather than padded in a copy.
ConvertResult WriteBmp(const OutputFile& destination, DecodeCanvas& canvas, MoeHeader header,
                       OutputSink sink) {
    BmpHeaders headers = MakeBmpHeaders(header.width, header.height);
    const std::size_t rowBytes = RowBytes(header.width);
    const std::size_t fileBytes = kBmpHeaderBytes + rowBytes * header.height;
    const auto row = [&](std::size_t j) {
        return canvas.data() + (header.height - 1 - j) * kCanvasRowBytes;
    };
    static ThreadOwned<GatherBlock> gathered;
    if (GatherBlock* block = fileBytes <= kGatheredBytes ? gathered.Get() : nullptr) {
        std::uint8_t* to = std::copy(headers.begin(), headers.end(), block->data());
        for (std::size_t j = 0; j < header.height; ++j, to += rowBytes) {
            std::memcpy(to, row(j), rowBytes);
        }
        iovec whole = {block->data(), fileBytes};
        return sink(destination, std::span(&whole, 1));
    }
    std::array<iovec, 1 + kCanvasHeight> pieces;
    pieces[0] = {headers.data(), headers.size()};
    for (std::size_t j = 0; j < header.height; ++j) {
        pieces[1 + j] = {row(j), rowBytes};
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
