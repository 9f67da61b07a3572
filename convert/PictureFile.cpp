// SPDX-License-Identifier: MIT
#include "PictureFile.h"

#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "convert/MoeDecoder.h"
#include "convert/platform/SourceFile.h"
#include "convert/platform/Streams.h"

namespace {

// More than any BMP or PNG file of a picture that fits the canvas needs.
constexpr std::uint64_t kMostBytesRead = 64 << 20;
constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Little-endian, whatever the machine: 36 00 00 00 gives 54. The top byte is widened to unsigned
// first, as shifting 0x80 or more by 24 would run into the sign bit of an int.
std::uint32_t Read32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Takes 64-bit values so that a BMP's signed sizes and a PNG's unsigned ones are compared without
// wrapping.
bool FitsCanvas(std::int64_t width, std::int64_t height) {
    return width >= 1 && width <= static_cast<std::int64_t>(kCanvasWidth) && height >= 1 &&
           height <= static_cast<std::int64_t>(kCanvasHeight);
}

ConvertResult ReadBytes(const FileAt& source, std::vector<std::uint8_t>& bytes) {
    SourceFile file;
    if (const ConvertResult opened = file.Open(source); !opened.Ok()) {
        return opened;
    }
    // The cap is applied before the buffer is taken, so a huge file costs at most kMostBytesRead
    // of memory.
    bytes.resize(static_cast<std::size_t>(std::min(file.Size(), kMostBytesRead)));
    int error = 0;
    const std::int64_t got = file.ReadAt(bytes, 0, error);
    if (got < 0) {
        return {ConvertStatus::SourceUnreadable, error};
    }
    bytes.resize(static_cast<std::size_t>(got));  // less where the file shrank while it was read
    return bytes.empty() ? ConvertResult{ConvertStatus::SourceEmpty} : ConvertResult{};
}

// An uncompressed BMP file of 24 or 32 bits a pixel.
ConvertResult ReadBmp(const std::vector<std::uint8_t>& file, RgbPicture& picture) {
    // The 14-byte file header and the 40-byte picture header. With both present, the fixed offsets
    // read below lie inside the file.
    constexpr std::size_t kHeaders = 14 + 40;
    if (file.size() < kHeaders) {
        return {ConvertStatus::PictureDamaged};
    }
    const std::uint8_t* info = file.data() + 14;
    const std::uint32_t infoSize = Read32(info);
    const auto width = static_cast<std::int32_t>(Read32(info + 4));
    const auto rawHeight = static_cast<std::int32_t>(Read32(info + 8));
    const unsigned bits = info[14] | (info[15] << 8);
    const std::uint32_t compression = Read32(info + 16);
    // Headers before the 40-byte one (OS/2) and every kind but plain 24 and 32 bits.
    if (infoSize < 40 || (bits != 24 && bits != 32) || compression != 0) {
        return {ConvertStatus::PictureKindNotRead};
    }
    const bool topDown = rawHeight < 0;
    // Widened before it is negated, since the lowest 32-bit height has no positive counterpart in
    // 32 bits. A negative height means the rows are stored from the top down.
    const std::int64_t height = topDown ? -std::int64_t{rawHeight} : rawHeight;
    // Checked before width is made unsigned and multiplied below; a width or height of 0 and a
    // negative width are turned away here too.
    if (!FitsCanvas(width, height)) {
        return {ConvertStatus::PictureTooLarge};
    }
    const std::size_t pixelBytes = bits / 8;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // * 4 = 16 bytes for 15 of pixels.
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    const std::uint64_t offset = Read32(file.data() + 10);
    // Summed in 64 bits, so a large offset cannot wrap past the check. It covers every row the
    // loop below copies, the last one's padding included.
    if (offset + stride * static_cast<std::uint64_t>(height) > file.size()) {
        return {ConvertStatus::PictureDamaged};
    }
    picture.width = static_cast<std::uint32_t>(width);
    picture.height = static_cast<std::uint32_t>(height);
    picture.pixels.resize(kPixelBytes * picture.width * picture.height);
    std::uint8_t* to = picture.pixels.data();
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        // Without a negative height the bottom row is stored first: in a picture of 3 rows, row 0
        // is stored row 2.
        const std::uint32_t stored = topDown ? y : picture.height - 1 - y;
        const std::uint8_t* from = file.data() + offset + stored * stride;
        for (std::uint32_t x = 0; x < picture.width; ++x, from += pixelBytes, to += kPixelBytes) {
            // The file's order, blue, green, red, is already the picture's. Of a 32-bit pixel the
            // fourth byte is stepped over and not looked at.
            std::memcpy(to, from, kPixelBytes);
        }
    }
    return {};
}

// A PNG file of any kind, to 8 bits a channel; every pixel must be fully opaque.
ConvertResult ReadPng(const std::vector<std::uint8_t>& file, RgbPicture& picture) {
    // The deleter frees the context on each of the returns below.
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(0), spng_ctx_free);
    if (!context) {
        return {ConvertStatus::OutOfMemory};
    }
    // Running out of memory says nothing about the file, so it is kept apart from damage, which
    // carries the library's error code.
    const auto damaged = [](int error) {
        return error == SPNG_EMEM ? ConvertResult{ConvertStatus::OutOfMemory}
                                  : ConvertResult{ConvertStatus::PictureDamaged, error};
    };
    spng_set_chunk_limits(context.get(), kMostBytesRead, kMostBytesRead);
    spng_ihdr header{};
    if (const int error = spng_set_png_buffer(context.get(), file.data(), file.size());
        error != 0) {
        return damaged(error);
    }
    if (const int error = spng_get_ihdr(context.get(), &header); error != 0) {
        return damaged(error);
    }
    // Before the image buffer is taken: a picture that passes needs at most 640 × 480 × 4 =
    // 1,228,800 bytes.
    if (!FitsCanvas(header.width, header.height)) {
        return {ConvertStatus::PictureTooLarge};
    }
    std::size_t size = 0;
    if (const int error = spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size);
        error != 0) {
        return damaged(error);
    }
    std::vector<std::uint8_t> rgba(size);
    // SPNG_DECODE_TRNS brings transparency given in a tRNS chunk into the alpha bytes; without it
    // the check below would take such pixels for opaque.
    if (const int error = spng_decode_image(context.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8,
                                            SPNG_DECODE_TRNS);
        error != 0) {
        return damaged(error);
    }
    picture.width = header.width;
    picture.height = header.height;
    picture.pixels.resize(kPixelBytes * picture.width * picture.height);
    std::uint8_t* to = picture.pixels.data();
    for (std::size_t at = 0; at < rgba.size(); at += 4, to += kPixelBytes) {
        // The first pixel that is not opaque ends the reading. The picture is partly filled by
        // then, so its contents count only after Ok.
        if (rgba[at + 3] != 0xFF) {
            return {ConvertStatus::PictureTransparent};
        }
        // From red, green, blue to the picture's blue, green, red.
        to[0] = rgba[at + 2];
        to[1] = rgba[at + 1];
        to[2] = rgba[at];
    }
    return {};
}

// A picture file's bytes, told by their first ones.
ConvertResult ReadPicture(const std::vector<std::uint8_t>& file, RgbPicture& picture) {
    // The size is tested first, so a file of one byte is not read past its end.
    if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') {
        return ReadBmp(file, picture);
    }
    if (file.size() >= sizeof kPngSignature &&
        std::equal(kPngSignature, kPngSignature + sizeof kPngSignature, file.begin())) {
        return ReadPng(file, picture);
    }
    return {ConvertStatus::NotAPictureFile};
}

// Up to kMostBytesRead bytes of `fd` until its end; a pipe tells no size, so the buffer grows
// as the bytes come.
ConvertResult ReadStreamBytes(int fd, std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kPiece = 64 << 10;
    while (bytes.size() < kMostBytesRead) {
        const std::size_t got = bytes.size();
        // Grown by a piece, then cut back to what came: if the first read brings 4,096 bytes, the
        // buffer goes from 0 to 65,536 to 4,096, and the next read goes on from there. The min
        // keeps the last piece within the cap.
        bytes.resize(got + std::min<std::size_t>(kPiece, kMostBytesRead - got));
        int error = 0;
        const std::int64_t n = ReadStream(fd, std::span(bytes).subspan(got), error);
        if (n < 0) {
            return {ConvertStatus::SourceUnreadable, error};
        }
        // Cut back before the end is tested, so the zeros resize added never count as data and an
        // empty stream leaves an empty buffer.
        bytes.resize(got + static_cast<std::size_t>(n));
        if (n == 0) {
            break;
        }
    }
    return bytes.empty() ? ConvertResult{ConvertStatus::SourceEmpty} : ConvertResult{};
}

// The picture of the bytes `readAll` gives, from a file or a stream.
template <typename ReadAll>
ConvertResult ReadPictureWith(const ReadAll& readAll, RgbPicture& picture) noexcept {
    // The vectors here and in the readers throw when memory runs out, and an exception leaving a
    // noexcept function would end the program.
    try {
        std::vector<std::uint8_t> bytes;
        if (const ConvertResult read = readAll(bytes); !read.Ok()) {
            return read;
        }
        return ReadPicture(bytes, picture);
    } catch (const std::bad_alloc&) {
        return {ConvertStatus::OutOfMemory};
    }
}

}  // namespace

ConvertResult ReadPictureFile(const FileAt& source, RgbPicture& picture) noexcept {
    return ReadPictureWith(
        [&](std::vector<std::uint8_t>& bytes) { return ReadBytes(source, bytes); }, picture);
}

ConvertResult ReadPictureStream(int fd, RgbPicture& picture) noexcept {
    return ReadPictureWith(
        [fd](std::vector<std::uint8_t>& bytes) { return ReadStreamBytes(fd, bytes); }, picture);
}

ConvertResult WriteMoe(const RgbPicture& picture, const OutputFile& destination,
                       const std::atomic<bool>* abandon, OutputSink sink) noexcept {
    std::vector<std::uint8_t> moe;
    // Encoded whole in memory first, so a failed or abandoned conversion returns before the sink
    // is called.
    if (const ConvertResult encoded = EncodeMoe(picture.Rows(), moe); !encoded.Ok()) {
        return encoded;
    }
    // The last look at `abandon` here; once the sink has been called, its result is returned as it
    // is.
    if (abandon != nullptr && abandon->load()) {
        return {ConvertStatus::Cancelled};
    }
    // Points into `moe` without copying it, so `moe` has to stay unchanged until the sink returns.
    iovec piece = {moe.data(), moe.size()};
    return sink(destination, std::span(&piece, 1));
}

ConvertResult ConvertToMoe(const FileAt& source, const OutputFile& destination,
                           const std::atomic<bool>* abandon) noexcept {
    RgbPicture picture;
    // `abandon` is not looked at while the source is read and decoded, only in WriteMoe, once the
    // picture is encoded.
    if (const ConvertResult read = ReadPictureFile(source, picture); !read.Ok()) {
        return read;
    }
    return WriteMoe(picture, destination, abandon, ReplaceFile);
}
