#include "PngFile.h"

#include <spng.h>
#include <sys/uio.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "convert/ReplaceFile.h"

PngBytes EncodePng(const DecodeCanvas& canvas, std::uint32_t width, std::uint32_t height) {
    PngBytes png;
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(SPNG_CTX_ENCODER),
                                                                 spng_ctx_free);
    if (!context) {
        return png;
    }
    spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = width;
    header.height = height;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    if (spng_set_ihdr(context.get(), &header) != 0 ||
        spng_encode_image(context.get(), nullptr, 0, SPNG_FMT_PNG,
                          SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) != 0) {
        return png;
    }
    // The canvas holds blue, green, red; PNG wants red, green, blue.
    std::uint8_t row[kCanvasRowBytes];
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* from = canvas.data() + y * kCanvasRowBytes;
        for (std::uint32_t x = 0; x < width; ++x) {
            row[3 * x] = from[3 * x + 2];
            row[3 * x + 1] = from[3 * x + 1];
            row[3 * x + 2] = from[3 * x];
        }
        const int result = spng_encode_row(context.get(), row, 3 * width);
        if (result != 0 && result != SPNG_EOI) {
            return png;
        }
    }
    int error = 0;
    std::size_t size = 0;
    void* bytes = spng_get_png_buffer(context.get(), &size, &error);
    if (bytes == nullptr || error != 0) {
        std::free(bytes);
        return png;
    }
    png.data = {static_cast<std::uint8_t*>(bytes), std::free};
    png.size = size;
    return png;
}

namespace {

ConvertResult ReadPicture(const std::filesystem::path& source, DecodeCanvas& canvas,
                          std::uint32_t& width, std::uint32_t& height) {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        return ConvertResult::SourceNotOpened;
    }
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    if (file.empty()) {
        return ConvertResult::SourceEmpty;
    }
    if (file.size() < kMoeHeaderBytes) {
        return ConvertResult::SourceTooShort;
    }
    width = file[0] | (file[1] << 8);
    height = file[2] | (file[3] << 8);
    if (width == 0 || height == 0 || width > kCanvasWidth || height > kCanvasHeight) {
        return ConvertResult::NotAPicture;
    }
    DecodeMoe(file, canvas);
    return ConvertResult::Written;
}

}  // namespace

ConvertResult ConvertToPng(const std::filesystem::path& source,
                           const std::filesystem::path& destination) noexcept {
    try {
        const std::unique_ptr<DecodeCanvas> canvas(new (std::nothrow) DecodeCanvas{});
        if (!canvas) {
            return ConvertResult::OutOfMemory;
        }
        std::uint32_t width = 0, height = 0;
        if (const ConvertResult read = ReadPicture(source, *canvas, width, height);
            read != ConvertResult::Written) {
            return read;
        }
        PngBytes png = EncodePng(*canvas, width, height);
        if (!png.data) {
            return ConvertResult::OutOfMemory;
        }
        iovec piece = {png.data.get(), png.size};
        switch (ReplaceFile(destination, std::span(&piece, 1))) {
            case ReplaceResult::Written:
                return ConvertResult::Written;
            case ReplaceResult::NotCreated:
                return ConvertResult::OutputNotCreated;
            case ReplaceResult::WriteFailed:
                break;
        }
        return ConvertResult::WriteFailed;
    } catch (const std::exception&) {
        return ConvertResult::OutOfMemory;
    }
}
