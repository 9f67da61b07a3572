#include "MoeDecoder.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void Store64(std::uint8_t* dst, std::uint64_t v) {
    std::memcpy(dst, &v, 8);
}
void Store32(std::uint8_t* dst, std::uint32_t v) {
    std::memcpy(dst, &v, 4);
}

// 16 bytes stored as one where the target has 16-byte registers.
#if defined(__SSE2__)
using Bytes16 = __m128i;
Bytes16 MakeBytes16(std::uint64_t low, std::uint64_t high) {
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}
void Store128(std::uint8_t* dst, Bytes16 v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), v);
}
#else
struct Bytes16 {
    std::uint64_t low, high;
};
Bytes16 MakeBytes16(std::uint64_t low, std::uint64_t high) {
    return {low, high};
}
void Store128(std::uint8_t* dst, Bytes16 v) {
    Store64(dst, v.low);
    Store64(dst + 8, v.high);
}
#endif

// One pixel repeated. Any 8 bytes of the repetition starting at byte s are one of three
// words, chosen by s mod 3, so a run is filled with whole-vector stores straight from
// registers: 48-byte steps, then one last step that ends exactly at the run's end.
class RunPattern {
  public:
    explicit RunPattern(const std::uint8_t* pixel) {
        const std::uint64_t v = pixel[0] | (pixel[1] << 8) | (pixel[2] << 16);
        w0_ = v | (v << 24) | (v << 48);                     // s mod 3 == 0
        w1_ = (v >> 16) | (v << 8) | (v << 32) | (v << 56);  // s mod 3 == 2
        w2_ = (v >> 8) | (v << 16) | (v << 40);              // s mod 3 == 1
    }

    void Fill(std::uint8_t* dst, std::size_t pixels) const {
        const std::size_t bytes = pixels * kPixelBytes;
        const Bytes16 v0 = MakeBytes16(w0_, w1_), v1 = MakeBytes16(w2_, w0_),
                      v2 = MakeBytes16(w1_, w2_);
        if (bytes >= 48) {
            for (std::size_t s = 0; s + 48 < bytes; s += 48) {
                Store128(dst + s, v0);
                Store128(dst + s + 16, v1);
                Store128(dst + s + 32, v2);
            }
            Store128(dst + bytes - 48, v0);
            Store128(dst + bytes - 32, v1);
            Store128(dst + bytes - 16, v2);
        } else if (bytes >= 16) {
            Store128(dst, v0);
            if (bytes > 32) {
                Store128(dst + 16, v1);
            }
            Store128(dst + bytes - 16, v2);
        } else if (bytes >= 8) {
            Store64(dst, w0_);
            Store64(dst + bytes - 8, w2_);
        } else if (bytes == 6) {
            Store32(dst, static_cast<std::uint32_t>(w0_));
            Store32(dst + 2, static_cast<std::uint32_t>(w1_));
        } else if (bytes == 3) {
            std::memcpy(dst, &w0_, 3);
        }
    }

  private:
    std::uint64_t w0_, w1_, w2_;
};

// A copy of whole pixels. Short copies, the common case between runs, use pairs of
// overlapping fixed-size moves that stay within the `bytes` bytes at both ends.
void CopyPixels(std::uint8_t* dst, const std::uint8_t* src, std::size_t pixels) {
    const std::size_t bytes = pixels * kPixelBytes;
    std::uint64_t a = 0, b = 0;
    std::uint32_t c = 0, d = 0;
    if (bytes > 32) {
        std::memcpy(dst, src, bytes);
    } else if (bytes >= 16) {
        std::uint8_t head[16], tail[16];
        std::memcpy(head, src, 16);
        std::memcpy(tail, src + bytes - 16, 16);
        std::memcpy(dst, head, 16);
        std::memcpy(dst + bytes - 16, tail, 16);
    } else if (bytes >= 8) {
        std::memcpy(&a, src, 8);
        std::memcpy(&b, src + bytes - 8, 8);
        Store64(dst, a);
        Store64(dst + bytes - 8, b);
    } else if (bytes == 6) {
        std::memcpy(&c, src, 4);
        std::memcpy(&d, src + 2, 4);
        Store32(dst, c);
        Store32(dst + 2, d);
    } else if (bytes == 3) {
        std::memcpy(dst, src, 3);
    }
}

// Where the next pixel goes. The position `o` and the row end follow the format's own
// rules, including their odd results for widths of 0, above 640 and from 0x8000 on:
// those files exist and must decode exactly as the format says.
class PixelSink {
  public:
    PixelSink(DecodeCanvas& canvas, int width)
        : canvas_(canvas.data()), rowStep_(3 * (static_cast<std::int64_t>(kCanvasWidth) - width)) {
        // A 16-bit column counter ends the row when, read as signed, it equals width - 1:
        // after width pixels for 1..32767, after 65,536 for 0, after 65,536 + width for
        // the negative readings, and never for 0x8000 (-32768), whose width - 1 no 16-bit
        // value equals.
        const int last = width - 1;
        rowPixels_ =
            last >= INT16_MIN ? static_cast<std::uint16_t>(last) + std::size_t{1} : SIZE_MAX;
        rowLeft_ = rowPixels_;
    }

    std::int64_t Offset() const { return o_; }

    // Puts out `pixels` pixels; write(dst, first, count) stores pixels first .. first +
    // count - 1 of the code at dst. Returns false once the canvas end stops decoding.
    template <typename Write>
    bool Put(std::size_t pixels, const Write& write) {
        const auto bytes = static_cast<std::int64_t>(pixels * kPixelBytes);
        if (pixels < rowLeft_ && o_ + bytes <= static_cast<std::int64_t>(kCanvasBytes)) {
            write(canvas_ + o_, 0, pixels);
            o_ += bytes;
            rowLeft_ -= pixels;
            return true;
        }
        return PutAcrossEdges(pixels, write);
    }

  private:
    // The same, for a code that ends a row or meets the canvas end on the way.
    template <typename Write>
    bool PutAcrossEdges(std::size_t pixels, const Write& write) {
        std::size_t done = 0;
        while (done < pixels) {
            if (o_ >= static_cast<std::int64_t>(kCanvasBytes)) {
                return false;
            }
            const std::size_t room = (kCanvasBytes - static_cast<std::size_t>(o_)) / kPixelBytes;
            const std::size_t n = std::min({pixels - done, room, rowLeft_});
            write(canvas_ + o_, done, n);
            o_ += static_cast<std::int64_t>(n * kPixelBytes);
            done += n;
            if (n == rowLeft_) {
                o_ += rowStep_;
                rowLeft_ = rowPixels_;
            } else {
                rowLeft_ -= n;
            }
        }
        return true;
    }

    std::uint8_t* canvas_;
    std::int64_t rowStep_;
    std::size_t rowPixels_;
    std::size_t rowLeft_;
    std::int64_t o_ = 0;
};

std::int16_t ReadSigned16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace

void DecodeMoe(std::span<const std::uint8_t> file, DecodeCanvas& canvas) {
    if (file.size() < kMoeHeaderBytes) {
        return;
    }
    const int width = ReadSigned16(file.data());
    const int height = ReadSigned16(file.data() + 2);
    const std::int64_t end = static_cast<std::int64_t>(height) * kCanvasRowBytes;
    if (end <= 0) {
        return;
    }

    PixelSink sink(canvas, width);
    const std::uint8_t* pos = file.data() + kMoeHeaderBytes;
    const std::uint8_t* const fileEnd = file.data() + file.size();

    // The end test falls between codes only: a code always finishes (as far as the canvas
    // and the file allow) even when it passes the picture's end.
    while (pos < fileEnd && sink.Offset() < end) {
        const unsigned control = *pos++;
        const auto left = static_cast<std::size_t>(fileEnd - pos);
        if (control > 0x80) {
            const std::size_t count = control - 0x80;
            // A copy cut off by the end of the file still puts out its whole pixels.
            const std::size_t whole = std::min(count, left / kPixelBytes);
            const auto copy = [pos](std::uint8_t* dst, std::size_t first, std::size_t n) {
                CopyPixels(dst, pos + first * kPixelBytes, n);
            };
            if (!sink.Put(whole, copy) || whole < count) {
                return;
            }
            pos += count * kPixelBytes;
        } else {
            if (left < kPixelBytes) {
                return;
            }
            const RunPattern pattern(pos);
            pos += kPixelBytes;
            const auto fill = [&pattern](std::uint8_t* dst, std::size_t, std::size_t n) {
                pattern.Fill(dst, n);
            };
            if (!sink.Put(control, fill)) {
                return;
            }
        }
    }
}
