// SPDX-License-Identifier: MIT
#include "MoeEncoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "convert/MoeDecoder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr unsigned kLongestRun = 128;
constexpr unsigned kLongestCopy = 127;
constexpr std::uint32_t kRunBytes = 1 + kPixelBytes;

std::uint32_t PixelValue(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

// The pixels first .. first + n - 1 in reading order, stored one after another at `to`.
void CopyPixels(const PictureRows& picture, std::size_t first, std::size_t n, std::uint8_t* to) {
    std::size_t y = first / picture.width;
    std::size_t x = first % picture.width;
    while (n > 0) {
        const std::size_t take = std::min<std::size_t>(n, picture.width - x);
        std::memcpy(to, picture.pixels + y * picture.stride + x * kPixelBytes, take * kPixelBytes);
        to += take * kPixelBytes;
        n -= take;
        ++y;
        x = 0;
    }
}

// The control bytes that end each prefix inside a stretch from its second pixel on: runs
// back to the stretch's start, 128 pixels at most.
constexpr std::array<std::uint8_t, kLongestRun - 1> kRunLengths = [] {
    std::array<std::uint8_t, kLongestRun - 1> lengths{};
    for (unsigned k = 0; k < lengths.size(); ++k) {
        lengths[k] = static_cast<std::uint8_t>(k + 2);
    }
    return lengths;
}();

// The control bytes that end each prefix in a row of pixels each unlike both neighbours,
// by the length L of the copy so far, twice over: L = 1 is a run of one (which ties with a
// copy of one), then copies of 2 to 127.
constexpr std::array<std::uint8_t, 2 * kLongestCopy> kCopyLengths = [] {
    std::array<std::uint8_t, 2 * kLongestCopy> lengths{};
    for (unsigned k = 0; k < lengths.size(); ++k) {
        const unsigned length = k % kLongestCopy + 1;
        lengths[k] = static_cast<std::uint8_t>(length == 1 ? 1 : 0x80 + length);
    }
    return lengths;
}();

std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Where the stretch of equal pixels that pixel x - 1 of `row` belongs to ends, at `width` at
// most: eight pixels at a time while they are all like the pixel before them.
std::uint32_t StretchEnd(const std::uint8_t* row, std::uint32_t x, std::uint32_t width) {
    for (; x + 8 <= width; x += 8) {
        const std::uint8_t* p = row + x * kPixelBytes;
        if (((Load64(p) ^ Load64(p - 3)) | (Load64(p + 8) ^ Load64(p + 5)) |
             (Load64(p + 16) ^ Load64(p + 13))) != 0) {
            break;
        }
    }
    const std::uint32_t value = PixelValue(row + (x - 1) * kPixelBytes);
    while (x < width && PixelValue(row + x * kPixelBytes) == value) {
        ++x;
    }
    return x;
}

// The first pixel from x on in `row` that equals the pixel after it, or the row's last.
std::uint32_t SinglesEnd(const std::uint8_t* row, std::uint32_t x, std::uint32_t width) {
#if defined(__SSE2__)
    // Five pixels at a time where 16 bytes after the next pixel are still inside the row:
    // the bytes from pixel x against those from pixel x + 1; a pair is equal where all
    // three bytes of a pixel are.
    for (; x + 7 <= width; x += 5) {
        const std::uint8_t* p = row + x * kPixelBytes;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kPixelBytes));
        const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
        const unsigned pairs = same & (same >> 1) & (same >> 2) & 0b1001001001001;
        if (pairs != 0) {
            return x + static_cast<std::uint32_t>(std::countr_zero(pairs)) / 3;
        }
    }
#endif
    for (; x + 1 < width; ++x) {
        if (PixelValue(row + x * kPixelBytes) == PixelValue(row + (x + 1) * kPixelBytes)) {
            return x;
        }
    }
    return x;
}

// The pass of the header's method, stretch by stretch. Stores the last code of the chosen
// stream of each prefix in `last` (its control byte) and returns the stream's bytes.
class Choice {
  public:
    explicit Choice(std::uint8_t* last) : at_(last) {}

    std::uint32_t Bytes() const { return bytes_; }

    // `count` pixels, each unlike both its neighbours: each extends the copy, or starts a
    // new one when the copy is full.
    void Singles(std::size_t count) {
        if (count == 0) {
            return;
        }
        const std::size_t z = extend_ ? copyLength_ : 0;  // L - 1 at the first of them
        for (std::size_t done = 0; done < count;) {
            const std::size_t from = (z + done) % kLongestCopy;
            const std::size_t n = std::min(count - done, kCopyLengths.size() - from);
            std::memcpy(at_ + done, kCopyLengths.data() + from, n);
            done += n;
        }
        at_ += count;
        const std::size_t starts = (z + count - 1) / kLongestCopy + (z == 0);
        bytes_ += static_cast<std::uint32_t>(kPixelBytes * count + starts);
        copyLength_ = static_cast<std::uint32_t>((z + count - 1) % kLongestCopy + 1);
        extend_ = copyLength_ < kLongestCopy;
    }

    // `length` (2 or more) equal pixels, the first unlike the pixel before them.
    void Stretch(std::size_t length) {
        // The first pixel extends the copy or starts a run; the rest end runs back to the
        // stretch's start, and from 129 pixels on, runs of 128.
        *at_++ = static_cast<std::uint8_t>(extend_ ? 0x80 + copyLength_ + 1 : 1);
        std::memcpy(at_, kRunLengths.data(), std::min(length - 1, kRunLengths.size()));
        if (length > kLongestRun) {
            std::memset(at_ + kRunLengths.size(), kLongestRun, length - kLongestRun);
        }
        at_ += length - 1;
        // Each 128 pixels cost a run; a stretch of 128k + 1 costs a byte less when its first
        // pixel extended the copy, and when it did not, its last pixel may start a copy.
        const bool afterBlocks = length % kLongestRun == 1;
        bytes_ += kRunBytes * static_cast<std::uint32_t>((length + kLongestRun - 1) / kLongestRun) -
                  (afterBlocks && extend_);
        extend_ = afterBlocks && !extend_;
        copyLength_ = 1;
    }

  private:
    std::uint8_t* at_;         // the last code of the next prefix
    std::uint32_t bytes_ = 0;  // F(i)
    // Whether a copy may end a shortest stream of the first i pixels (C(i) = F(i)) and still
    // take another pixel; L(i) where it may.
    bool extend_ = false;
    std::uint32_t copyLength_ = 0;
};

std::uint32_t ChooseCodes(const PictureRows& picture, std::uint8_t* last) {
    Choice choice(last);
    const std::uint32_t width = picture.width, height = picture.height;
    std::uint32_t value = UINT32_MAX;  // of the stretch under way; no pixel has this value
    std::size_t length = 0;            // of that stretch so far
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = picture.pixels + y * picture.stride;
        for (std::uint32_t x = 0; x < width;) {
            const std::uint32_t pixel = PixelValue(row + x * kPixelBytes);
            if (pixel == value) {
                const std::uint32_t first = x;
                x = StretchEnd(row, x + 1, width);
                length += x - first;
                continue;
            }
            // A new stretch: the one under way has ended.
            if (length == 1) {
                choice.Singles(1);
            } else if (length > 1) {
                choice.Stretch(length);
            }
            // The pixels up to the next pair of equal ones stand alone, the last of them
            // perhaps starting a stretch that goes on in the next row.
            const std::uint32_t pair = SinglesEnd(row, x, width);
            choice.Singles(pair - x);
            value = PixelValue(row + pair * kPixelBytes);
            x = StretchEnd(row, pair + 1, width);
            length = x - pair;
        }
    }
    if (length == 1) {
        choice.Singles(1);
    } else {
        choice.Stretch(length);
    }
    return choice.Bytes();
}

// Writes the chosen codes into `stream` (exactly their size), from the last back.
void WriteCodes(const PictureRows& picture, const std::uint8_t* last, std::size_t count,
                std::uint8_t* stream, std::size_t bytes) {
    std::size_t at = bytes;
    for (std::size_t i = count; i > 0;) {
        const std::uint8_t control = last[i - 1];
        const std::size_t n = control <= 0x80 ? 1 : control - 0x80u;
        at -= 1 + n * kPixelBytes;
        stream[at] = control;
        CopyPixels(picture, i - n, n, stream + at + 1);
        i -= control <= 0x80 ? control : n;
    }
}

}  // namespace

ConvertResult EncodeMoe(const PictureRows& picture, std::vector<std::uint8_t>& file) noexcept {
    if (picture.width < 1 || picture.width > kCanvasWidth || picture.height < 1 ||
        picture.height > kCanvasHeight) {
        return {ConvertStatus::NotAPicture};
    }
    const std::size_t count = std::size_t{picture.width} * picture.height;
    const std::unique_ptr<std::uint8_t[]> last(new (std::nothrow) std::uint8_t[count]);
    if (!last) {
        return {ConvertStatus::OutOfMemory};
    }
    const std::uint32_t bytes = ChooseCodes(picture, last.get());
    try {
        file.resize(kMoeHeaderBytes + bytes);
    } catch (const std::bad_alloc&) {
        return {ConvertStatus::OutOfMemory};
    }
    file[0] = static_cast<std::uint8_t>(picture.width);
    file[1] = static_cast<std::uint8_t>(picture.width >> 8);
    file[2] = static_cast<std::uint8_t>(picture.height);
    file[3] = static_cast<std::uint8_t>(picture.height >> 8);
    WriteCodes(picture, last.get(), count, file.data() + kMoeHeaderBytes, bytes);
    return {};
}
