#include "MoeDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

// Run codes fill through a pattern block: 16 pixels is a whole number of pixels and of
// 16-byte vector stores.
constexpr std::size_t kPatternPixels = 16;
constexpr std::size_t kPatternBytes = kPatternPixels * kPixelBytes;

void FillPixels(std::uint8_t* dst, const std::uint8_t* pattern, std::size_t pixels) {
    std::size_t bytes = pixels * kPixelBytes;
    while (bytes >= kPatternBytes) {
        std::memcpy(dst, pattern, kPatternBytes);
        dst += kPatternBytes;
        bytes -= kPatternBytes;
    }
    std::memcpy(dst, pattern, bytes);
}

// Where the next pixel goes. The position `o` and the 16-bit column counter `k` follow
// the format's own rules, including their odd results for widths of 0, above 640 and
// from 0x8000 on: those files exist and must decode exactly as the format says.
class PixelSink {
public:
    PixelSink(DecodeCanvas& canvas, int width)
        : canvas_(canvas.data()), rowStep_(3 * (static_cast<std::int64_t>(kCanvasWidth) - width)) {
        // The row ends when k, read as signed 16 bits, equals width - 1. For width 0x8000
        // (-32768 when signed) that value lies outside 16 bits and no row ever ends.
        const int last = width - 1;
        rowEnds_ = last >= INT16_MIN;
        lastColumn_ = static_cast<std::uint16_t>(last);
    }

    std::int64_t Offset() const { return o_; }

    // Puts out `pixels` pixels, taken from `src` one after another (copy) or all from the
    // same pattern block (run). Returns false once the canvas end stops decoding.
    template <bool kRun>
    bool Put(const std::uint8_t* src, std::size_t pixels) {
        while (pixels > 0) {
            if (o_ >= static_cast<std::int64_t>(kCanvasBytes)) {
                return false;
            }
            const std::size_t room = (kCanvasBytes - static_cast<std::size_t>(o_)) / kPixelBytes;
            const std::size_t rowLeft =
                rowEnds_ ? static_cast<std::uint16_t>(lastColumn_ - k_) + std::size_t{1}
                         : SIZE_MAX;
            const std::size_t n = std::min({pixels, room, rowLeft});
            std::uint8_t* dst = canvas_ + o_;
            if constexpr (kRun) {
                FillPixels(dst, src, n);
            } else {
                std::memcpy(dst, src, n * kPixelBytes);
                src += n * kPixelBytes;
            }
            o_ += static_cast<std::int64_t>(n * kPixelBytes);
            pixels -= n;
            if (n == rowLeft) {
                o_ += rowStep_;
                k_ = 0;
            } else {
                k_ = static_cast<std::uint16_t>(k_ + n);
            }
        }
        return true;
    }

private:
    std::uint8_t* canvas_;
    std::int64_t rowStep_;
    bool rowEnds_ = true;
    std::uint16_t lastColumn_ = 0;
    std::int64_t o_ = 0;
    std::uint16_t k_ = 0;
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
    std::uint8_t pattern[kPatternBytes];

    // The end test falls between codes only: a code always finishes (as far as the canvas
    // and the file allow) even when it passes the picture's end.
    while (pos < fileEnd && sink.Offset() < end) {
        const unsigned control = *pos++;
        const std::size_t available = static_cast<std::size_t>(fileEnd - pos) / kPixelBytes;
        if (control > 0x80) {
            const std::size_t count = control - 0x80;
            const std::size_t whole = std::min(count, available);
            if (!sink.Put<false>(pos, whole) || whole < count) {
                return;
            }
            pos += count * kPixelBytes;
        } else {
            if (available == 0) {
                return;
            }
            const std::size_t patternPixels = std::min<std::size_t>(control, kPatternPixels);
            for (std::size_t i = 0; i < patternPixels; ++i) {
                std::memcpy(pattern + i * kPixelBytes, pos, kPixelBytes);
            }
            pos += kPixelBytes;
            if (!sink.Put<true>(pattern, control)) {
                return;
            }
        }
    }
}
