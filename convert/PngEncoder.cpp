// SPDX-License-Identifier: MIT
#include "PngEncoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/ScanLineDeflate.h"

#include "convert/ThreadOwned.h"

namespace {

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kMaxPalette = 256;
// Palette pictures: libdeflate's levels above 9 take ten times as long for a few bytes.
constexpr int kPaletteLevel = 9;
constexpr int kFastest = 1;
constexpr int kStored = 0;

std::uint32_t PixelValue(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

// Up to 256 colours in the order they first appear, each with its index.
class Palette {
  public:
    // The index of `colour`, added when new; -1 when the palette is full.
    int IndexOf(std::uint32_t colour) {
        for (std::size_t slot = Hash(colour);; slot = (slot + 1) % kSlots) {
            if (keys_[slot] == 0) {
                if (count_ == kMaxPalette) {
                    return -1;
                }
                keys_[slot] = colour + 1;
                indices_[slot] = static_cast<std::uint8_t>(count_);
                colours_[count_++] = colour;
                return indices_[slot];
            }
            if (keys_[slot] == colour + 1) {
                return indices_[slot];
            }
        }
    }
    std::size_t Count() const { return count_; }
    std::uint32_t Colour(std::size_t i) const { return colours_[i]; }

  private:
    static constexpr std::size_t kSlots = 1024;  // never more than a quarter full
    static std::size_t Hash(std::uint32_t colour) { return (colour * 2654435761u) >> 22; }

    std::array<std::uint32_t, kSlots> keys_{};  // colour + 1; 0 for a free slot
    std::array<std::uint8_t, kSlots> indices_{};
    std::array<std::uint32_t, kMaxPalette> colours_{};
    std::size_t count_ = 0;
};

// The picture's pixels as palette indices, one byte each, when it has at most 256 colours.
// A row equal to the one above takes its indices: flat art repeats its rows.
bool IndexPixels(const DecodeCanvas& canvas, std::uint32_t width, std::uint32_t height,
                 Palette& palette, std::vector<std::uint8_t>& indices) {
    indices.resize(std::size_t{width} * height);
    std::uint32_t previous = UINT32_MAX;
    int index = 0;
    std::uint8_t* to = indices.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = canvas.data() + y * kCanvasRowBytes;
        if (y > 0 && std::memcmp(row, row - kCanvasRowBytes, kPixelBytes * width) == 0) {
            std::memcpy(to, to - width, width);
            to += width;
            continue;
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t colour = PixelValue(row + x * kPixelBytes);
            if (colour != previous) {
                index = palette.IndexOf(colour);
                if (index < 0) {
                    return false;
                }
                previous = colour;
            }
            *to++ = static_cast<std::uint8_t>(index);
        }
    }
    return true;
}

// The rows as PNG's filter-less scan lines: a 0 before each row, then the indices packed
// `bits` to a byte from the top bit down.
void PackedRows(const std::vector<std::uint8_t>& indices, std::uint32_t width, std::uint32_t height,
                unsigned bits, std::vector<std::uint8_t>& lines) {
    const std::size_t lineBytes = (std::size_t{width} * bits + 7) / 8;
    lines.assign((1 + lineBytes) * height, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* line = lines.data() + y * (1 + lineBytes) + 1;
        const std::uint8_t* from = indices.data() + std::size_t{y} * width;
        if (bits == 8) {
            std::memcpy(line, from, width);
            continue;
        }
        // Shifted into place one by one: a division for each pixel's byte cost more than
        // the compression.
        std::uint8_t* to = line;
        unsigned shift = 8;
        for (std::uint32_t x = 0; x < width; ++x) {
            shift -= bits;
            *to |= static_cast<std::uint8_t>(from[x] << shift);
            if (shift == 0) {
                shift = 8;
                ++to;
            }
        }
    }
}

#if defined(__SSE2__)
// Which bytes of three vectors of 16 (48 bytes, 16 pixels) take the byte two on, stay, or take
// the byte two back: 16 is one more than a multiple of 3, so each vector starts a byte later
// in the pattern.
constexpr auto kSwapMasks = [] {
    std::array<std::array<std::uint8_t, 48>, 3> masks{};
    for (std::size_t i = 0; i < 48; ++i) {
        masks[i % 3][i] = 0xFF;
    }
    return masks;
}();

// The pixels of one row from `from` to `to`, 16 at a time, with red and blue swapped; returns
// how many it did. It reads two bytes before and after each 48, so the row's first pixel and
// the last few are left to the caller.
std::uint32_t SwapSixteens(const std::uint8_t* from, std::uint8_t* to, std::uint32_t pixels) {
    __m128i ahead[3], stay[3], behind[3];
    for (int j = 0; j < 3; ++j) {
        const auto mask = [&](std::size_t phase) {
            return _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(kSwapMasks[phase].data() + 16 * j));
        };
        ahead[j] = mask(0);
        stay[j] = mask(1);
        behind[j] = mask(2);
    }
    std::uint32_t done = 0;
    for (; done + 17 <= pixels; done += 16, from += 48, to += 48) {
        for (int j = 0; j < 3; ++j) {
            const auto at = [&](std::ptrdiff_t offset) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * j + offset));
            };
            const __m128i swapped = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(at(2), ahead[j]), _mm_and_si128(at(0), stay[j])),
                _mm_and_si128(at(-2), behind[j]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * j), swapped);
        }
    }
    return done;
}
#endif

// The rows as filter-less 8-bit RGB scan lines (the canvas holds blue, green, red): sixteen
// pixels at a time with SSE2, the rest each as one word read, its bytes reversed and shifted,
// and one word written, whose fourth byte the next pixel overwrites. Byte by byte, this loop
// cost a fifth of the encoding.
void RgbRows(const DecodeCanvas& canvas, std::uint32_t width, std::uint32_t height,
             std::vector<std::uint8_t>& lines) {
    const std::size_t lineBytes = kPixelBytes * width;
    lines.resize((1 + lineBytes) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* to = lines.data() + y * (1 + lineBytes);
        const std::uint8_t* from = canvas.data() + y * kCanvasRowBytes;
        *to++ = 0;
        const auto byBytes = [](const std::uint8_t* pixel, std::uint8_t* into) {
            into[0] = pixel[2];
            into[1] = pixel[1];
            into[2] = pixel[0];
        };
        // `from` is at pixel x - 1.
        std::uint32_t x = 1;
#if defined(__SSE2__)
        // From the second pixel on, so that the bytes read before the first 48 are in the row.
        if (width > 1) {
            byBytes(from, to);
            const std::uint32_t done =
                1 + SwapSixteens(from + kPixelBytes, to + kPixelBytes, width - 1);
            x += done;
            from += kPixelBytes * done;
            to += kPixelBytes * done;
        }
#endif
        // The last pixel of a row goes byte by byte: its word would reach past the canvas.
        for (; x < width; ++x, from += kPixelBytes, to += kPixelBytes) {
            std::uint32_t bgr;
            std::memcpy(&bgr, from, 4);
            const std::uint32_t rgb = std::endian::native == std::endian::little
                                          ? __builtin_bswap32(bgr) >> 8
                                          : __builtin_bswap32(bgr) << 8;
            std::memcpy(to, &rgb, 4);
        }
        byBytes(from, to);
    }
}

// What EncodePng keeps from file to file: the palette indices, the scan lines, the
// compressed lines.
struct Buffers {
    std::vector<std::uint8_t> indices, lines, deflated;
};

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};

// The calling thread's compressor of each level, kept from file to file; null when it
// cannot be had.
libdeflate_compressor* Compressor(int level) {
    static ThreadOwned<
        std::array<std::unique_ptr<libdeflate_compressor, CompressorDeleter>, kPaletteLevel + 1>>
        owned;
    auto* compressors = owned.Get();
    if (compressors == nullptr) {
        return nullptr;
    }
    auto& compressor = (*compressors)[static_cast<std::size_t>(level)];
    if (!compressor) {
        compressor.reset(libdeflate_alloc_compressor(level));
    }
    return compressor.get();
}

// How the rows of a picture of more than 256 colours are compressed.
enum class Compression { Stored, Fastest, ScanLines };

// Chosen by the first rows (a sixty-fourth, one at least: the sample is work done twice)
// compressed with DeflateScanLines:
// noise, which does not shrink by a tenth, is stored, as trying the whole of it would cost
// more than storing it; rows that shrink to less than a quarter repeat what DeflateScanLines
// looks for, which it finds several times as fast as libdeflate's fastest level at about its
// size; rows that shrink less (photographs, dithering) go to libdeflate, whose match finder
// looks everywhere.
Compression ChooseCompression(const std::vector<std::uint8_t>& lines, std::uint32_t height,
                              std::vector<std::uint8_t>& deflated) {
    const std::size_t lineBytes = lines.size() / height;
    const std::size_t sample = lineBytes * std::max<std::uint32_t>(1, height / 64);
    const std::size_t packed =
        DeflateScanLines(std::span(lines.data(), sample), lineBytes, kPixelBytes, deflated);
    if (packed >= sample - sample / 10) {
        return Compression::Stored;
    }
    return packed < sample / 4 ? Compression::ScanLines : Compression::Fastest;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    const std::uint8_t bytes[] = {
        static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
        static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

// A chunk of `type` around the `size` bytes that already stand at the end of `out` after a
// gap of 8 bytes left for its length and type.
void CloseChunk(std::vector<std::uint8_t>& out, const char* type, std::size_t size) {
    std::uint8_t* start = out.data() + out.size() - size - 8;
    for (int i = 0; i < 4; ++i) {
        start[i] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
    }
    std::memcpy(start + 4, type, 4);
    Put32(out, libdeflate_crc32(0, start + 4, 4 + size));
}

void AddChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data,
              std::size_t size) {
    out.resize(out.size() + 8);
    out.insert(out.end(), data, data + size);
    CloseChunk(out, type, size);
}

}  // namespace

ConvertResult EncodePng(const DecodeCanvas& canvas, std::uint32_t width, std::uint32_t height,
                        std::vector<std::uint8_t>& png) noexcept {
    try {
        auto palette = std::make_unique<Palette>();
        // The calling thread's buffers, kept from file to file: taking and faulting in a few
        // megabytes anew costs as much as compressing a picture.
        static ThreadOwned<Buffers> owned;
        Buffers* buffers = owned.Get();
        if (buffers == nullptr) {
            return {ConvertStatus::OutOfMemory};
        }
        auto& [indices, lines, deflated] = *buffers;
        const bool paletted = IndexPixels(canvas, width, height, *palette, indices);
        unsigned bits = 8;
        Compression compression = Compression::Fastest;
        if (paletted) {
            while (bits > 1 && palette->Count() <= (std::size_t{1} << (bits / 2))) {
                bits /= 2;
            }
            PackedRows(indices, width, height, bits, lines);
        } else {
            RgbRows(canvas, width, height, lines);
            compression = ChooseCompression(lines, height, deflated);
        }
        std::size_t packed = 0;
        if (compression == Compression::ScanLines) {
            packed = DeflateScanLines(lines, lines.size() / height, kPixelBytes, deflated);
        } else {
            libdeflate_compressor* compressor =
                Compressor(paletted                             ? kPaletteLevel
                           : compression == Compression::Stored ? kStored
                                                                : kFastest);
            if (compressor == nullptr) {
                return {ConvertStatus::OutOfMemory};
            }
            // The bound leaves room for any input, so the compressor never runs out of it.
            // Compressed apart and copied: growing `png` by the bound would clear it all
            // first, for every file, where a few kilobytes are used.
            const std::size_t bound = libdeflate_zlib_compress_bound(compressor, lines.size());
            if (deflated.size() < bound) {
                deflated.resize(bound);
            }
            packed = libdeflate_zlib_compress(compressor, lines.data(), lines.size(),
                                              deflated.data(), bound);
        }

        png.assign(kSignature, kSignature + sizeof kSignature);
        const std::uint8_t header[13] = {static_cast<std::uint8_t>(width >> 24),
                                         static_cast<std::uint8_t>(width >> 16),
                                         static_cast<std::uint8_t>(width >> 8),
                                         static_cast<std::uint8_t>(width),
                                         static_cast<std::uint8_t>(height >> 24),
                                         static_cast<std::uint8_t>(height >> 16),
                                         static_cast<std::uint8_t>(height >> 8),
                                         static_cast<std::uint8_t>(height),
                                         static_cast<std::uint8_t>(bits),
                                         paletted ? std::uint8_t{3} : std::uint8_t{2},
                                         0,
                                         0,
                                         0};
        AddChunk(png, "IHDR", header, sizeof header);
        if (paletted) {
            std::uint8_t entries[3 * kMaxPalette];
            for (std::size_t i = 0; i < palette->Count(); ++i) {
                const std::uint32_t colour = palette->Colour(i);  // blue, green, red
                entries[3 * i] = static_cast<std::uint8_t>(colour >> 16);
                entries[3 * i + 1] = static_cast<std::uint8_t>(colour >> 8);
                entries[3 * i + 2] = static_cast<std::uint8_t>(colour);
            }
            AddChunk(png, "PLTE", entries, 3 * palette->Count());
        }
        png.resize(png.size() + 8);
        png.insert(png.end(), deflated.data(), deflated.data() + packed);
        CloseChunk(png, "IDAT", packed);
        AddChunk(png, "IEND", nullptr, 0);
        return {};
    } catch (const std::bad_alloc&) {
        return {ConvertStatus::OutOfMemory};
    }
}
