// SPDX-License-Identifier: MIT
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
        w0_ = v * 0x0001000001000001;  // v | v << 24 | v << 48: s mod 3 == 0
        w1_ = (w0_ << 8) | (v >> 16);  // s mod 3 == 2
        w2_ = (w0_ << 16) | (v >> 8);  // s mod 3 == 1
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

}  // namespace

namespace {

// Bytes of the code that starts with each control byte. A table, because the step to the
// next code is the one chain no decoder can run ahead of: a load is its shortest link.
constexpr std::array<std::uint16_t, 256> kCodeBytes = [] {
    std::array<std::uint16_t, 256> bytes{};
    for (unsigned control = 0; control < 256; ++control) {
        bytes[control] = static_cast<std::uint16_t>(
            control > 0x80 ? 1 + (control - 0x80) * kPixelBytes : 1 + kPixelBytes);
    }
    return bytes;
}();

std::size_t CodeBytes(std::uint8_t control) {
    return kCodeBytes[control];
}

// A short code stored as one fixed block of 16 pixels, whatever its count, so that codes
// of mixed kinds and lengths take no branch: the run's pattern and the copy's bytes are
// both made and one is chosen by a mask.
constexpr std::size_t kBlockPixels = 16;
constexpr std::size_t kBlockBytes = kBlockPixels * kPixelBytes;

std::uint64_t Load64(const std::uint8_t* src) {
    std::uint64_t v;
    std::memcpy(&v, src, 8);
    return v;
}

std::uint64_t Choose(std::uint64_t mask, std::uint64_t ifSet, std::uint64_t ifClear) {
    return (ifSet & mask) | (ifClear & ~mask);
}

// Needs 1 + kBlockBytes readable bytes at `code`; `mask` is all ones for a copy.
void StoreBlock(std::uint8_t* dst, const std::uint8_t* code, std::uint64_t mask) {
    std::uint32_t pixel;
    std::memcpy(&pixel, code + 1, 4);
    const std::uint64_t v = pixel & 0xFFFFFF;
    // Any 8 bytes of a repeated pixel are one of three words, by their start mod 3.
    const std::uint64_t w0 = v * 0x0001000001000001;  // v | v << 24 | v << 48
    const std::uint64_t w1 = (w0 << 8) | (v >> 16);
    const std::uint64_t w2 = (w0 << 16) | (v >> 8);
    const std::uint8_t* pixels = code + 1;
    Store64(dst, Choose(mask, Load64(pixels), w0));
    Store64(dst + 8, Choose(mask, Load64(pixels + 8), w1));
    Store64(dst + 16, Choose(mask, Load64(pixels + 16), w2));
    Store64(dst + 24, Choose(mask, Load64(pixels + 24), w0));
    Store64(dst + 32, Choose(mask, Load64(pixels + 32), w1));
    Store64(dst + 40, Choose(mask, Load64(pixels + 40), w2));
}

using moe_detail::Cursor;

// The functions below work on a Cursor that is a local of the caller's: every store through
// the canvas could alias a member of an object reached by pointer and force its reload.
#define MOE_INLINE [[gnu::always_inline]] inline

MOE_INLINE void StartRow(Cursor& c) {
    c.rowEnd = c.rowSpan != 0 ? c.position + c.rowSpan : INT64_MAX;
    // A block written ahead is safe only where nothing was written yet, that is while the
    // position never moves back (rows wider than the canvas overlap the next ones). The
    // limit also keeps blocks to positions before the picture's end.
    c.blockLimit = c.rowStep >= 0 ? std::min({c.rowEnd, static_cast<std::int64_t>(kCanvasBytes) + 1,
                                              c.end + static_cast<std::int64_t>(kBlockBytes)})
                                  : 0;
}

void Start(Cursor& c, MoeHeader header) {
    c.end = static_cast<std::int64_t>(header.SignedHeight()) * kCanvasRowBytes;
    if (c.end <= 0) {
        c.ended = true;
        return;
    }
    // A 16-bit column counter ends the row when, read as signed, it equals width - 1:
    // after width pixels for 1..32767, after 65,536 for 0, after 65,536 + width for the
    // negative readings, and never for 0x8000 (-32768), whose width - 1 no 16-bit value
    // equals.
    const int width = header.SignedWidth();
    const int last = width - 1;
    c.rowStep = 3 * (static_cast<std::int64_t>(kCanvasWidth) - width);
    // A row as wide as the canvas ends where the next one begins: its end moves nothing, so
    // it is treated as never ending and long codes are not split at row ends.
    c.rowSpan = last >= INT16_MIN && c.rowStep != 0
                    ? static_cast<std::int64_t>(static_cast<std::uint16_t>(last) + 1) * kPixelBytes
                    : 0;
    StartRow(c);
}

MOE_INLINE void End(Cursor& c) {
    c.ended = true;
    // The bytes a last block stored past the final pixel are no pixels: back to zeros.
    if (c.dirtyEnd > c.position) {
        std::memset(c.canvas + c.position, 0, static_cast<std::size_t>(c.dirtyEnd - c.position));
    }
    c.dirtyEnd = 0;
}

// Ends decoding after a code that reached the picture's end or the canvas end (past which
// no pixel can land any more: the rest would change nothing).
MOE_INLINE void EndIfDone(Cursor& c) {
    if (c.position >= c.end || c.position >= static_cast<std::int64_t>(kCanvasBytes)) {
        End(c);
    }
}

// Puts out `count` pixels; write(dst, first, n) stores the code's pixels first .. first + n
// - 1 at dst. Handles row ends and the canvas end.
template <typename Write>
MOE_INLINE void Put(Cursor& c, std::size_t count, const Write& write) {
    constexpr auto canvasEnd = static_cast<std::int64_t>(kCanvasBytes);
    const auto bytes = static_cast<std::int64_t>(count * kPixelBytes);
    if (c.position + bytes < c.rowEnd && c.position + bytes <= canvasEnd) {
        write(c.canvas + c.position, 0, count);  // the common case: inside the row and the canvas
        c.position += bytes;
        return;
    }
    std::size_t done = 0;
    while (done < count) {
        if (c.position >= canvasEnd) {
            End(c);
            return;
        }
        const std::size_t n =
            std::min({count - done, static_cast<std::size_t>(canvasEnd - c.position) / kPixelBytes,
                      static_cast<std::size_t>(c.rowEnd - c.position) / kPixelBytes});
        write(c.canvas + c.position, done, n);
        c.position += static_cast<std::int64_t>(n * kPixelBytes);
        done += n;
        if (c.position == c.rowEnd) {
            c.position += c.rowStep;
            StartRow(c);
        }
    }
}

// One code of `available` bytes at `code` (all of it unless the file was cut).
MOE_INLINE void DecodeCode(Cursor& c, const std::uint8_t* code, std::size_t available) {
    const unsigned control = code[0];
    if (control > 0x80) {
        // A copy cut off by the end of the file still puts out its whole pixels.
        const std::size_t whole = std::min<std::size_t>(control - 0x80, (available - 1) / 3);
        Put(c, whole, [code](std::uint8_t* dst, std::size_t first, std::size_t n) {
            CopyPixels(dst, code + 1 + first * kPixelBytes, n);
        });
    } else if (available >= 1 + kPixelBytes) {
        const RunPattern pattern(code + 1);
        Put(c, control,
            [&pattern](std::uint8_t* dst, std::size_t, std::size_t n) { pattern.Fill(dst, n); });
    }
    EndIfDone(c);
}

// Decodes whole codes from [pos, end); returns where the first incomplete one begins.
const std::uint8_t* DecodeCodes(Cursor& state, const std::uint8_t* pos, const std::uint8_t* end) {
    constexpr auto block = static_cast<std::ptrdiff_t>(kBlockBytes);
    Cursor c = state;
    while (!c.ended && pos != end) {
        const unsigned control = pos[0];
        const std::size_t bytes = kCodeBytes[control];
        if (static_cast<std::size_t>(end - pos) < bytes) {
            break;
        }
        if (control == 0) {
            // Zero-length runs put out nothing; a stretch of them (files padded with zeros)
            // is stepped over two codes at a time.
            constexpr std::uint64_t kTwoControls = 0x000000FF000000FF;
            pos += bytes;
            while (end - pos >= 8 && (Load64(pos) & kTwoControls) == 0) {
                pos += 2 * bytes;
            }
            continue;
        }
        const unsigned copy = control > 0x80;
        const unsigned count = control - (copy << 7);
        // A short code as a block, while the block stays inside the row, the picture and
        // the piece. No branch here depends on the kind of code.
        if (count <= kBlockPixels && end - pos > block && c.position + block < c.blockLimit) {
            StoreBlock(c.canvas + c.position, pos, 0 - static_cast<std::uint64_t>(copy));
            c.dirtyEnd = c.position + block;
            c.position += count * kPixelBytes;
            pos += bytes;
            if (c.position >= c.end) {
                End(c);
            }
            continue;
        }
        // A copy inside the row and the canvas (long, or short where no block fits): one
        // move, nothing else to decide.
        const auto copyBytes = static_cast<std::int64_t>(bytes - 1);
        if (copy && c.position + copyBytes < c.rowEnd &&
            c.position + copyBytes <= static_cast<std::int64_t>(kCanvasBytes)) {
            std::memcpy(c.canvas + c.position, pos + 1, static_cast<std::size_t>(copyBytes));
            c.position += copyBytes;
            pos += bytes;
            if (c.position >= c.end) {
                End(c);
            }
            continue;
        }
        DecodeCode(c, pos, bytes);
        pos += bytes;
    }
    state = c;
    return pos;
}

}  // namespace

bool MoeDecoder::Feed(std::span<const std::uint8_t> piece) {
    const std::uint8_t* pos = piece.data();
    const std::uint8_t* const end = pos + piece.size();
    const auto take = [&](std::size_t wanted) {
        const std::size_t n = std::min(wanted - pending_, static_cast<std::size_t>(end - pos));
        std::memcpy(code_.data() + pending_, pos, n);
        pending_ += n;
        pos += n;
        return pending_ == wanted;
    };
    if (cursor_.ended) {
        return false;
    }
    if (!started_) {
        if (!take(kMoeHeaderBytes)) {
            return true;
        }
        pending_ = 0;
        started_ = true;
        Start(cursor_, MoeHeader::Read(code_.data()));
    }
    if (pending_ > 0 && !cursor_.ended) {
        const std::size_t bytes = CodeBytes(code_[0]);
        if (!take(bytes)) {
            return true;
        }
        pending_ = 0;
        DecodeCode(cursor_, code_.data(), bytes);
    }
    pos = DecodeCodes(cursor_, pos, end);
    if (!cursor_.ended) {
        take(static_cast<std::size_t>(end - pos));  // less than one code
    }
    return !cursor_.ended;
}

bool MoeDecoder::FeedZeros(std::uint64_t count) {
    static constexpr std::array<std::uint8_t, kMaxCodeBytes> kZeros{};
    while (count > 0 && !cursor_.ended && (!started_ || pending_ > 0)) {
        const std::size_t wanted = (started_ ? CodeBytes(code_[0]) : kMoeHeaderBytes) - pending_;
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, wanted));
        Feed({kZeros.data(), n});
        count -= n;
    }
    // At a code boundary: whole runs of 0 change nothing; the last few zeros begin a code.
    return Feed({kZeros.data(), static_cast<std::size_t>(count % (1 + kPixelBytes))});
}

void MoeDecoder::Finish() {
    if (!cursor_.ended && started_ && pending_ > 0) {
        DecodeCode(cursor_, code_.data(), pending_);
    }
    pending_ = 0;
    End(cursor_);
}

void DecodeMoe(std::span<const std::uint8_t> file, DecodeCanvas& canvas) {
    MoeDecoder decoder(canvas);
    if (decoder.Feed(file)) {
        decoder.Finish();
    }
}
