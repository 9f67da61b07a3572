// SPDX-License-Identifier: MIT
#include "ScanLineDeflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/ThreadOwned.h"

namespace {

constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 258;
constexpr std::size_t kWindow = 32768;
// Tokens a block: each block's codes follow the part of the picture it covers, for a header
// of about a hundred bytes.
constexpr std::size_t kBlockTokens = 16384;
constexpr int kMaxHashBits = 15;

constexpr int kLiteralLengthSymbols = 286;
constexpr int kEndOfBlock = 256;
constexpr int kFirstLengthSymbol = 257;
constexpr int kDistanceSymbols = 30;
constexpr int kPrecodeSymbols = 19;
constexpr int kMaxBits = 15;
constexpr int kMaxPrecodeBits = 7;

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                           15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[kDistanceSymbols] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[kDistanceSymbols] = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                           4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                           9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::uint8_t kPrecodeOrder[kPrecodeSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                         11, 4,  12, 3, 13, 2, 14, 1, 15};

// A token is what the writer puts for a literal or a match, found out once: the literal or
// length symbol (bits 0-8) and its extra bits' value (9-13), the distance symbol (14-18,
// kNoDistance for a literal) and its extra bits' value (19-31). Both kinds go through the
// same steps, so neither the counting nor the writing branches on which it is.
constexpr std::uint32_t kNoDistance = kDistanceSymbols;

std::uint32_t LiteralToken(std::uint8_t byte) {
    return byte | kNoDistance << 14;
}

// A match's length part of its token, for each length.
constexpr auto kLengthPart = [] {
    std::array<std::uint16_t, kMaxMatch + 1> parts{};
    for (std::size_t code = 0; code < 29; ++code) {
        const std::size_t end = code == 28 ? kMaxMatch + 1 : kLengthBase[code + 1];
        for (std::size_t length = kLengthBase[code]; length < end; ++length) {
            parts[length] = static_cast<std::uint16_t>((kFirstLengthSymbol + code) |
                                                       (length - kLengthBase[code]) << 9);
        }
    }
    return parts;
}();

// `ifTrue` where `condition` holds, else `ifFalse`, by masks: the compiler keeps it a data
// dependency instead of a branch, which is mispredicted where either way is as likely.
template <typename T>
T Pick(bool condition, T ifTrue, T ifFalse) {
    const T mask = T{0} - static_cast<T>(condition);
    return (ifTrue & mask) | (ifFalse & ~mask);
}

// The distance symbol of each distance less one up to 256, then of each 128 from there on: the
// codes above 15 begin on multiples of 128 (after the one less).
constexpr auto kDistanceCode = [] {
    std::array<std::uint8_t, 512> codes{};
    for (std::uint32_t code = 0, below = 0; below < 256; ++below) {
        code += code + 1 < kDistanceSymbols && below + 1 >= kDistanceBase[code + 1];
        codes[below] = static_cast<std::uint8_t>(code);
    }
    for (std::uint32_t code = 0, part = 2; part < 256; ++part) {
        while (code + 1 < kDistanceSymbols && part * 128 + 1 >= kDistanceBase[code + 1]) {
            ++code;
        }
        codes[256 + part] = static_cast<std::uint8_t>(code);
    }
    return codes;
}();

// A match's distance part of its token. A distance past the window gives a part of no use but
// reads no further than the table: a step without branches works it out before it knows.
[[gnu::always_inline]] inline std::uint32_t DistancePart(std::uint32_t distance) {
    const std::uint32_t below = distance - 1;
    const std::uint32_t code = kDistanceCode[Pick(below < 256, below, 256 + (below >> 7 & 255))];
    return code << 14 | (distance - kDistanceBase[code]) << 19;
}

// The extra bits of each literal or length symbol, and of each distance symbol (none for
// kNoDistance).
constexpr auto kSymbolExtra = [] {
    std::array<std::uint8_t, kLiteralLengthSymbols> extra{};
    for (int code = 0; code < 29; ++code) {
        extra[static_cast<std::size_t>(kFirstLengthSymbol + code)] = kLengthExtra[code];
    }
    return extra;
}();
constexpr auto kDistanceSymbolExtra = [] {
    std::array<std::uint8_t, kDistanceSymbols + 1> extra{};
    std::copy(std::begin(kDistanceExtra), std::end(kDistanceExtra), extra.begin());
    return extra;
}();

std::uint64_t Load64(const std::uint8_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

// The bytes at the start of two words that are the same, told by the word of their
// differences (8 where it is 0).
std::size_t SameBytes(std::uint64_t differ) {
    return static_cast<std::size_t>(std::endian::native == std::endian::little
                                        ? std::countr_zero(differ)
                                        : std::countl_zero(differ)) /
           8;
}

// A word's first three bytes, where they lie in it.
constexpr std::uint64_t kFirstThree =
    std::endian::native == std::endian::little ? 0xFFFFFF : std::uint64_t{0xFFFFFF} << 40;

// How far the bytes at `at` repeat those `distance` before, up to `limit`, the first `known`
// of them known to.
std::size_t MatchLength(const std::uint8_t* at, std::size_t distance, std::size_t known,
                        std::size_t limit) {
    const std::uint8_t* earlier = at - distance;
    std::size_t length = known;
    for (; length + 8 <= limit; length += 8) {
        if (const std::uint64_t differ = Load64(at + length) ^ Load64(earlier + length);
            differ != 0) {
            return length + SameBytes(differ);
        }
    }
    while (length < limit && at[length] == earlier[length]) {
        ++length;
    }
    return length;
}

// Where each byte equals the one `back` before it: bit i % 64 of word i / 64, none where
// `back` reaches past the start or the window. One word more than the bytes need, of zeros,
// so that a look at any byte's next 64 may read the word after it.
void EqualBytes(std::span<const std::uint8_t> bytes, std::size_t back,
                std::vector<std::uint64_t>& mask) {
    const std::size_t size = bytes.size();
    mask.resize(size / 64 + 2);
    if (back >= size || back > kWindow) {
        std::fill(mask.begin(), mask.end(), 0);
        return;
    }
    const std::uint8_t* in = bytes.data();
    const auto bytewise = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            mask[i / 64] |= std::uint64_t{in[i] == in[i - back]} << (i % 64);
        }
    };
    // Only the words not written whole are cleared: clearing them all cost a tenth of
    // finding the matches.
    const std::size_t first = std::min((back + 63) / 64 * 64, size);
    std::fill_n(mask.begin(), (first + 63) / 64, 0);
    bytewise(back, first);
    std::size_t i = first;
    for (; i + 64 <= size; i += 64) {
        std::uint64_t word = 0;
#if defined(__SSE2__)
        for (int part = 0; part < 4; ++part) {
            const __m128i now =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 16 * part));
            const __m128i before =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 16 * part - back));
            word |= std::uint64_t{static_cast<std::uint16_t>(
                        _mm_movemask_epi8(_mm_cmpeq_epi8(now, before)))}
                    << (16 * part);
        }
#else
        // Eight bytes at a time, read in memory order: the top bit of each byte that is 0 in
        // their difference, gathered into a byte by a multiplication.
        const auto inOrder = [](const std::uint8_t* from) {
            const std::uint64_t value = Load64(from);
            if constexpr (std::endian::native == std::endian::big) {
                return __builtin_bswap64(value);
            }
            return value;
        };
        for (int part = 0; part < 8; ++part) {
            const std::uint64_t differ =
                inOrder(in + i + 8 * part) ^ inOrder(in + i + 8 * part - back);
            constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
            const std::uint64_t zero = ~(((differ & kLow7) + kLow7) | differ | kLow7);
            word |= ((zero >> 7) * 0x0102040810204080 >> 56) << (8 * part);
        }
#endif
        mask[i / 64] = word;
    }
    std::fill(mask.begin() + static_cast<std::ptrdiff_t>((i + 63) / 64), mask.end(), 0);
    bytewise(i, size);
}

// The next 64 bits of `mask` from bit `at` on; the word after is shifted in two steps, as a
// shift by 64 is undefined.
std::uint64_t BitsAt(const std::uint64_t* mask, std::size_t at) {
    const unsigned shift = at % 64;
    return mask[at / 64] >> shift | (mask[at / 64 + 1] << 1) << (63 - shift);
}

// How many bytes from `at` on are set in `mask`, up to `limit`: most runs end within a word,
// so the loop for longer ones stays out of the way.
[[gnu::always_inline]] inline std::size_t RunAt(const std::uint64_t* mask, std::size_t at,
                                                std::size_t limit) {
    std::size_t run = static_cast<std::size_t>(std::countr_one(BitsAt(mask, at)));
    if (run == 64) {
        for (std::size_t more = 64; more == 64 && run < limit; run += more) {
            more = static_cast<std::size_t>(std::countr_one(BitsAt(mask, at + run)));
        }
    }
    return std::min(run, limit);
}

// What DeflateScanLines keeps from file to file: the tokens, the last place of each hash of
// three bytes, and where the bytes equal those a pixel before, a line above, and neither for
// three bytes on.
struct Tables {
    std::vector<std::uint32_t> tokens;
    std::array<std::uint32_t, std::size_t{1} << kMaxHashBits> last;
    std::vector<std::uint64_t> pixelBefore, lineAbove, neither;
};

// The scan lines as a walk reads them: the bytes, their masks, the distance parts of the pixel
// before and the line above, and the bits of a hash.
struct Scan {
    const std::uint8_t* in;
    std::size_t size;
    const std::uint64_t* pixelBefore;
    const std::uint64_t* lineAbove;
    const std::uint64_t* neither;
    std::uint32_t fromPixel, fromLine;
    int hashBits;
};

// A greedy parse of the bytes from `at` to `end`, its tokens written from `tokens` on, the last
// places of hashes in `last`.
struct Walk {
    std::size_t at, end;
    std::uint32_t* tokens;
    std::uint32_t* last;
};

bool Neither(const Scan& scan, std::size_t at) {
    return (scan.neither[at / 64] >> (at % 64) & 1) != 0;
}

// The longer repeat of the pixel before and the line above from `at` on, at most `limit`: its
// token and its length.
[[gnu::always_inline]] inline std::pair<std::uint32_t, std::size_t> Repeat(const Scan& scan,
                                                                           std::size_t at,
                                                                           std::size_t limit) {
    const std::size_t pixel = RunAt(scan.pixelBefore, at, limit);
    const std::size_t line = RunAt(scan.lineAbove, at, limit);
    const bool above = line > pixel;
    const std::size_t length = above ? line : pixel;
    return {kLengthPart[length] | (above ? scan.fromLine : scan.fromPixel), length};
}

// The slot of the hash of the first three bytes of `word` in `last`.
std::uint32_t& Slot(const Scan& scan, std::uint32_t* last, std::uint64_t word) {
    return last[((word & kFirstThree) * 0x9E3779B97F4A7C15u) >> (64 - scan.hashBits)];
}

// The rest of `walk` as literals: the last bytes, too few for what a step reads.
void EndInLiterals(const Scan& scan, Walk& walk) {
    for (; walk.at < walk.end; ++walk.at) {
        *walk.tokens++ = LiteralToken(scan.in[walk.at]);
    }
}

// The whole of `walk` one branch at a time: where a repeat covers three bytes, its token; else
// the last place of the same three bytes, else a literal. Inside a match nothing is looked at
// or remembered. Words are read from each place; the last bytes, where no word fits, go as
// literals.
void WalkBranching(const Scan& scan, Walk& walk) {
    const std::uint8_t* in = scan.in;
    std::size_t at = walk.at;
    std::uint32_t* token = walk.tokens;
    while (at + 8 <= walk.end) {
        const std::size_t limit = std::min(kMaxMatch, walk.end - at);
        if (!Neither(scan, at)) {
            const auto [repeat, length] = Repeat(scan, at, limit);
            *token++ = repeat;
            at += length;
            continue;
        }
        const std::uint64_t word = Load64(in + at);
        std::uint32_t& slot = Slot(scan, walk.last, word);
        const std::size_t back = at - slot;
        slot = static_cast<std::uint32_t>(at);
        std::size_t length = 0;
        if (back - 1 < std::min(at, kWindow)) {
            const std::uint64_t differ = word ^ Load64(in + at - back);
            length = differ != 0 ? SameBytes(differ) : MatchLength(in + at, back, 8, limit);
        }
        const bool match = length >= kMinMatch;
        *token++ = match ? kLengthPart[length] | DistancePart(static_cast<std::uint32_t>(back))
                         : LiteralToken(in[at]);
        at += match ? length : 1;
    }
    walk.at = at;
    walk.tokens = token;
    EndInLiterals(scan, walk);
}

// Bytes a step without branches reads from its place.
constexpr std::size_t kStepReads = 32;

// How many of the kStepReads bytes at `now` are the same as those at `then` before the first
// that differs, without a branch.
[[gnu::always_inline]] inline std::size_t SameOf32(const std::uint8_t* now,
                                                   const std::uint8_t* then) {
#if defined(__SSE2__)
    std::uint64_t same = 0;
    for (int part = 0; part < 2; ++part) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(now + 16 * part));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(then + 16 * part));
        same |= static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))) << (16 * part);
    }
    // A bit set above the 32 so that the count never meets a word of none, which the
    // compiler would branch to.
    return static_cast<std::size_t>(std::countr_zero(~same | std::uint64_t{1} << 32));
#else
    std::size_t length = 0;
    bool equal = true;
    for (std::size_t part = 0; part < kStepReads / 8; ++part) {
        const std::uint64_t differ = Load64(now + 8 * part) ^ Load64(then + 8 * part);
        length += Pick(equal, SameBytes(differ), std::size_t{0});  // 8 where all are the same
        equal &= differ == 0;
    }
    return length;
#endif
}

// One token of `walk`, the same as WalkBranching's but with both ways worked out and one
// taken, so that nothing waits on a guess; the place is remembered only where it was looked
// up. A match is compared 32 bytes at once, and followed further only where all of them
// match. Needs kStepReads bytes from the place on, before the walk's end.
[[gnu::always_inline]] inline void StepBoth(const Scan& scan, Walk& walk) {
    const std::uint8_t* in = scan.in;
    const std::size_t at = walk.at;
    const std::size_t limit = std::min(kMaxMatch, walk.end - at);
    const auto [repeat, repeatLength] = Repeat(scan, at, limit);
    const bool neither = repeatLength < kMinMatch;  // the mask's bit, without reading it

    std::uint32_t& slot = Slot(scan, walk.last, Load64(in + at));
    const std::uint32_t earlier = slot;
    slot = Pick(neither, static_cast<std::uint32_t>(at), earlier);
    // Every place in the table is before this one, so only the window can rule it out; the
    // comparison needs no limit, as the step has kStepReads bytes.
    const std::size_t back = at - earlier;
    const std::size_t compared = SameOf32(in + at, in + earlier);
    const bool match = (back - 1 < kWindow) & (compared >= kMinMatch);
    const std::uint32_t looked =
        Pick(match, kLengthPart[compared] | DistancePart(static_cast<std::uint32_t>(back)),
             LiteralToken(in[at]));
    std::uint32_t token = Pick(neither, looked, repeat);
    std::size_t length = Pick(neither, Pick(match, compared, std::size_t{1}), repeatLength);
    if (neither & (length == kStepReads)) [[unlikely]] {
        length = MatchLength(in + at, back, kStepReads, limit);
        token = kLengthPart[length] | (token & ~std::uint32_t{0x3FFF});
    }
    *walk.tokens++ = token;
    walk.at = at + length;
}

// The bytes as two walks, over each half with its own half of the table, a step of one and a
// step of the other in turn: each step waits on a look-up and a comparison, and the other
// walk's step fills that wait. The last bytes of each half, too few for a step, go as
// literals. The second walk's tokens are written from the middle of `tokens` and moved after
// the first's; returns their count.
std::size_t WalkTwice(const Scan scan, std::uint32_t* tokens, std::uint32_t* last) {
    const std::size_t half = scan.size / 2;
    const std::size_t table = std::size_t{1} << scan.hashBits;
    Walk first{0, half, tokens, last};
    Walk second{half, scan.size, tokens + half, last + table};
    const auto room = [](const Walk& walk) { return walk.at + kStepReads <= walk.end; };
    while (room(first) && room(second)) {
        StepBoth(scan, first);
        StepBoth(scan, second);
    }
    for (Walk* walk : {&first, &second}) {
        while (room(*walk)) {
            StepBoth(scan, *walk);
        }
        EndInLiterals(scan, *walk);
    }
    const std::size_t firstCount = static_cast<std::size_t>(first.tokens - tokens);
    const std::size_t secondCount = static_cast<std::size_t>(second.tokens - (tokens + half));
    std::memmove(tokens + firstCount, tokens + half, secondCount * sizeof *tokens);
    return firstCount + secondCount;
}

// Greedy parsing into `tables.tokens`: where the pixel before or the line above repeats at
// least three bytes, the longer of the two, read off the masks; elsewhere the last place of
// the same three bytes, else a literal. Where most words of 64 bytes hold the start of a place
// no repeat covers (specks), which way a token goes cannot be foretold, and two walks without
// branches are faster; elsewhere the branches are foretold right, and one walk with them is.
std::size_t Tokenize(std::span<const std::uint8_t> lines, std::size_t lineBytes,
                     std::size_t pixelBytes, Tables& tables) {
    auto& [tokens, last, pixelBefore, lineAbove, neither] = tables;
    // A table about the size of the input, of which only the part used is cleared: clearing
    // all of it would cost more than a small picture's compression. Any earlier place is a
    // candidate, so a stale entry costs a look, never a wrong match.
    const int hashBits =
        std::clamp(static_cast<int>(std::bit_width(lines.size())) - 2, 8, kMaxHashBits);
    std::fill_n(last.begin(), std::size_t{1} << hashBits, 0);
    if (tokens.size() < lines.size()) {
        tokens.resize(lines.size());
    }
    EqualBytes(lines, pixelBytes, pixelBefore);
    EqualBytes(lines, lineBytes, lineAbove);
    neither.resize(pixelBefore.size());
    const auto threeOn = [](const std::vector<std::uint64_t>& mask, std::size_t word) {
        const std::uint64_t bits = mask[word];
        const std::uint64_t next = mask[word + 1];
        return bits & (bits >> 1 | next << 63) & (bits >> 2 | next << 62);
    };
    std::size_t wordsWithStarts = 0;
    std::uint64_t carry = 0;
    for (std::size_t word = 0; word + 1 < neither.size(); ++word) {
        const std::uint64_t bits = ~(threeOn(pixelBefore, word) | threeOn(lineAbove, word));
        neither[word] = bits;
        wordsWithStarts += (bits & ~(bits << 1 | carry)) != 0;
        carry = bits >> 63;
    }
    Scan scan{lines.data(), lines.size(), pixelBefore.data(), lineAbove.data(), neither.data(),
              DistancePart(static_cast<std::uint32_t>(pixelBytes)),
              // A line farther back than the window matches nothing: its mask is empty.
              lineBytes <= kWindow ? DistancePart(static_cast<std::uint32_t>(lineBytes)) : 0,
              hashBits};
    if (wordsWithStarts > neither.size() / 2) {
        --scan.hashBits;
        return WalkTwice(scan, tokens.data(), last.data());
    }
    Walk walk{0, lines.size(), tokens.data(), last.data()};
    WalkBranching(scan, walk);
    return static_cast<std::size_t>(walk.tokens - tokens.data());
}

// Bits into bytes from the lowest bit up, as deflate packs them. At most 48 bits are put
// between two calls of Flush, which stores a whole word and keeps what is not yet a byte:
// a branch on each put would be mispredicted as often as taken.
class BitWriter {
  public:
    explicit BitWriter(std::uint8_t* out) : out_(out) {}

    void Put(std::uint64_t bits, unsigned count) {
        buffer_ |= bits << count_;
        count_ += count;
    }
    void Flush() {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out_, &buffer_, 8);
        } else {
            for (int i = 0; i < 8; ++i) {
                out_[i] = static_cast<std::uint8_t>(buffer_ >> (8 * i));
            }
        }
        out_ += count_ / 8;
        buffer_ >>= count_ / 8 * 8;  // at most 6 bytes: fewer than 56 bits were held
        count_ %= 8;
    }
    // The end of the written bytes, the last one padded with zero bits.
    std::uint8_t* Finish() {
        Flush();
        return out_ + (count_ > 0 ? 1 : 0);
    }

  private:
    std::uint8_t* out_;
    std::uint64_t buffer_ = 0;
    unsigned count_ = 0;
};

// Huffman code lengths of at most `maxBits` for `count` symbols, at least two of them used
// (a decoder may refuse a code of one). A tree too deep is built again from the counts
// halved, which flattens it.
void BuildLengths(const std::uint32_t* frequencies, int count, int maxBits, std::uint8_t* lengths) {
    std::array<std::uint32_t, kLiteralLengthSymbols> weights{};
    std::copy(frequencies, frequencies + count, weights.begin());
    for (int symbol = 0, used = static_cast<int>(
                             std::count_if(weights.begin(), weights.begin() + count,
                                           [](std::uint32_t weight) { return weight != 0; }));
         used < 2; ++symbol) {
        if (weights[symbol] == 0) {
            weights[symbol] = 1;
            ++used;
        }
    }
    std::array<int, kLiteralLengthSymbols> leaves{};
    std::array<std::uint32_t, 2 * kLiteralLengthSymbols> nodeWeight{};
    std::array<int, 2 * kLiteralLengthSymbols> parent{};
    std::array<std::uint8_t, 2 * kLiteralLengthSymbols> depth{};
    for (;;) {
        // Sorted as numbers, each weight above its symbol (a block's weights stay below
        // 2^23): a comparison through the tables cost as much as the rest of the tree.
        std::array<std::uint32_t, kLiteralLengthSymbols> keys;
        int n = 0;
        for (int symbol = 0; symbol < count; ++symbol) {
            if (weights[symbol] != 0) {
                keys[n++] = weights[symbol] << 9 | static_cast<std::uint32_t>(symbol);
            }
        }
        std::sort(keys.begin(), keys.begin() + n);
        for (int i = 0; i < n; ++i) {
            leaves[i] = static_cast<int>(keys[i] & 0x1FF);
            nodeWeight[i] = keys[i] >> 9;
        }
        // Two queues, the leaves and the joined nodes, both in order of weight.
        int leaf = 0;
        int joined = n;
        const auto lightest = [&](int next) {
            const int node = leaf < n && (joined == next || nodeWeight[leaf] <= nodeWeight[joined])
                                 ? leaf++
                                 : joined++;
            parent[node] = next;
            return nodeWeight[node];
        };
        for (int next = n; next < 2 * n - 1; ++next) {
            const std::uint32_t first = lightest(next);
            nodeWeight[next] = first + lightest(next);
        }
        depth[2 * n - 2] = 0;
        for (int node = 2 * n - 3; node >= 0; --node) {
            depth[node] = static_cast<std::uint8_t>(depth[parent[node]] + 1);
        }
        if (*std::max_element(depth.begin(), depth.begin() + n) <= maxBits) {
            std::fill(lengths, lengths + count, 0);
            for (int i = 0; i < n; ++i) {
                lengths[leaves[i]] = depth[i];
            }
            return;
        }
        for (int symbol = 0; symbol < count; ++symbol) {
            if (weights[symbol] != 0) {
                weights[symbol] = (weights[symbol] >> 1) | 1;
            }
        }
    }
}

// The canonical codes of `lengths`, bit-reversed for the writer.
void AssignCodes(const std::uint8_t* lengths, int count, std::uint16_t* codes) {
    std::array<int, kMaxBits + 1> perLength{};
    for (int symbol = 0; symbol < count; ++symbol) {
        ++perLength[lengths[symbol]];
    }
    perLength[0] = 0;
    std::array<std::uint32_t, kMaxBits + 1> next{};
    std::uint32_t code = 0;
    for (int bits = 1; bits <= kMaxBits; ++bits) {
        code = (code + static_cast<std::uint32_t>(perLength[bits - 1])) << 1;
        next[bits] = code;
    }
    for (int symbol = 0; symbol < count; ++symbol) {
        const int bits = lengths[symbol];
        if (bits == 0) {
            continue;
        }
        const std::uint32_t forward = next[bits]++;
        std::uint32_t reversed = 0;
        for (int i = 0; i < bits; ++i) {
            reversed |= ((forward >> i) & 1) << (bits - 1 - i);
        }
        codes[symbol] = static_cast<std::uint16_t>(reversed);
    }
}

struct Code {
    std::array<std::uint8_t, kLiteralLengthSymbols> lengths{};
    std::array<std::uint16_t, kLiteralLengthSymbols> codes{};

    void Build(const std::uint32_t* frequencies, int count, int maxBits) {
        BuildLengths(frequencies, count, maxBits, lengths.data());
        AssignCodes(lengths.data(), count, codes.data());
    }
    void Put(BitWriter& bits, int symbol) const { bits.Put(codes[symbol], lengths[symbol]); }
};

// The code lengths of both codes as the precode's symbols, runs folded: 16 repeats the last
// length 3 to 6 times, 17 and 18 give 3 to 10 and 11 to 138 zeros (each with its count less
// the least in `extra`).
int FoldLengths(const std::uint8_t* lengths, int count, std::uint8_t* symbols,
                std::uint8_t* extra) {
    int folded = 0;
    for (int i = 0; i < count;) {
        const std::uint8_t length = lengths[i];
        int run = 1;
        while (i + run < count && lengths[i + run] == length) {
            ++run;
        }
        i += run;
        if (length == 0) {
            for (; run >= 11; run -= std::min(run, 138)) {
                symbols[folded] = 18;
                extra[folded++] = static_cast<std::uint8_t>(std::min(run, 138) - 11);
            }
            if (run >= 3) {
                symbols[folded] = 17;
                extra[folded++] = static_cast<std::uint8_t>(run - 3);
                run = 0;
            }
        } else {
            symbols[folded++] = length;
            for (--run; run >= 3; run -= std::min(run, 6)) {
                symbols[folded] = 16;
                extra[folded++] = static_cast<std::uint8_t>(std::min(run, 6) - 3);
            }
        }
        for (; run > 0; --run) {
            symbols[folded++] = length;
        }
    }
    return folded;
}

void WriteBlock(BitWriter& bits, const std::uint32_t* tokens, std::size_t count, bool last) {
    // Counted as even and odd tokens apart, then added: a symbol that comes again and again
    // (kNoDistance of every literal) would otherwise wait on its own count each time.
    std::array<std::uint32_t, kLiteralLengthSymbols> literalFrequencies{}, oddLiterals{};
    std::array<std::uint32_t, kDistanceSymbols + 1> distanceFrequencies{}, oddDistances{};
    std::size_t counted = 0;
    for (; counted + 2 <= count; counted += 2) {
        ++literalFrequencies[tokens[counted] & 0x1FF];
        ++distanceFrequencies[(tokens[counted] >> 14) & 0x1F];
        ++oddLiterals[tokens[counted + 1] & 0x1FF];
        ++oddDistances[(tokens[counted + 1] >> 14) & 0x1F];
    }
    if (counted < count) {
        ++literalFrequencies[tokens[counted] & 0x1FF];
        ++distanceFrequencies[(tokens[counted] >> 14) & 0x1F];
    }
    for (std::size_t symbol = 0; symbol < literalFrequencies.size(); ++symbol) {
        literalFrequencies[symbol] += oddLiterals[symbol];
    }
    for (std::size_t symbol = 0; symbol < distanceFrequencies.size(); ++symbol) {
        distanceFrequencies[symbol] += oddDistances[symbol];
    }
    literalFrequencies[kEndOfBlock] = 1;
    Code literals, distances, precode;
    literals.Build(literalFrequencies.data(), kLiteralLengthSymbols, kMaxBits);
    distances.Build(distanceFrequencies.data(), kDistanceSymbols, kMaxBits);

    int literalCount = kLiteralLengthSymbols;
    while (literals.lengths[literalCount - 1] == 0) {
        --literalCount;
    }
    int distanceCount = kDistanceSymbols;
    while (distances.lengths[distanceCount - 1] == 0) {
        --distanceCount;
    }
    std::array<std::uint8_t, kLiteralLengthSymbols + kDistanceSymbols> lengths;
    std::copy_n(literals.lengths.begin(), literalCount, lengths.begin());
    std::copy_n(distances.lengths.begin(), distanceCount, lengths.begin() + literalCount);
    std::array<std::uint8_t, kLiteralLengthSymbols + kDistanceSymbols> symbols, extra;
    const int folded =
        FoldLengths(lengths.data(), literalCount + distanceCount, symbols.data(), extra.data());
    std::array<std::uint32_t, kPrecodeSymbols> precodeFrequencies{};
    for (int i = 0; i < folded; ++i) {
        ++precodeFrequencies[symbols[i]];
    }
    precode.Build(precodeFrequencies.data(), kPrecodeSymbols, kMaxPrecodeBits);
    int precodeCount = kPrecodeSymbols;
    while (precodeCount > 4 && precode.lengths[kPrecodeOrder[precodeCount - 1]] == 0) {
        --precodeCount;
    }

    bits.Put(last ? 1 : 0, 1);
    bits.Put(2, 2);  // dynamic Huffman codes
    bits.Put(static_cast<std::uint32_t>(literalCount - kFirstLengthSymbol), 5);
    bits.Put(static_cast<std::uint32_t>(distanceCount - 1), 5);
    bits.Put(static_cast<std::uint32_t>(precodeCount - 4), 4);
    bits.Flush();
    for (int i = 0; i < precodeCount; ++i) {
        bits.Put(precode.lengths[kPrecodeOrder[i]], 3);
        bits.Flush();
    }
    for (int i = 0; i < folded; ++i) {
        precode.Put(bits, symbols[i]);
        constexpr int kExtraBits[3] = {2, 3, 7};  // of 16, 17 and 18
        if (symbols[i] >= 16) {
            bits.Put(extra[i], kExtraBits[symbols[i] - 16]);
        }
        bits.Flush();
    }
    // A token's bits put at once, from one entry for each of its symbols: the code, its
    // length, and the length with the extra bits (bits 0-15, 16-23 and 24-31). A literal or
    // length takes at most 20 bits, a distance 28; a literal's distance entry puts nothing.
    const auto entry = [](const Code& code, int symbol, int extraBits) {
        return code.codes[symbol] | code.lengths[symbol] << 16 |
               static_cast<std::uint32_t>(code.lengths[symbol] + extraBits) << 24;
    };
    std::array<std::uint32_t, kLiteralLengthSymbols> literalEntries;
    for (int symbol = 0; symbol < kLiteralLengthSymbols; ++symbol) {
        literalEntries[symbol] = entry(literals, symbol, kSymbolExtra[symbol]);
    }
    std::array<std::uint32_t, kDistanceSymbols + 1> distanceEntries;
    for (int symbol = 0; symbol <= kDistanceSymbols; ++symbol) {
        distanceEntries[symbol] = entry(distances, symbol, kDistanceSymbolExtra[symbol]);
    }
    const auto withExtra = [](std::uint32_t symbolEntry, std::uint32_t value) {
        return (symbolEntry & 0xFFFF) | std::uint64_t{value} << (symbolEntry >> 16 & 0xFF);
    };
    // A copy of the writer, which the bytes it stores cannot alias: through the caller's, each
    // token stored and loaded the writer's state again.
    BitWriter writer = bits;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t token = tokens[i];
        const std::uint32_t literal = literalEntries[token & 0x1FF];
        const std::uint32_t distance = distanceEntries[token >> 14 & 0x1F];
        writer.Put(withExtra(literal, token >> 9 & 0x1F) | withExtra(distance, token >> 19)
                                                               << (literal >> 24),
                   (literal >> 24) + (distance >> 24));
        writer.Flush();
    }
    literals.Put(writer, kEndOfBlock);
    writer.Flush();
    bits = writer;
}

}  // namespace

std::size_t DeflateScanLines(std::span<const std::uint8_t> lines, std::size_t lineBytes,
                             std::size_t pixelBytes, std::vector<std::uint8_t>& zlib) {
    static ThreadOwned<Tables> owned;
    Tables* tables = owned.Get();
    if (tables == nullptr) {
        throw std::bad_alloc();
    }
    const std::size_t count = Tokenize(lines, lineBytes, pixelBytes, *tables);
    const std::vector<std::uint32_t>& tokens = tables->tokens;
    // A literal takes at most 15 bits and a match at most 48 for at least 3 bytes: two bytes
    // a byte at most, and a block's header takes fewer than 600.
    const std::size_t blocks = count / kBlockTokens + 1;
    const std::size_t bound = 2 + 2 * lines.size() + 600 * blocks + 8 + 4;
    if (zlib.size() < bound) {
        zlib.resize(bound);
    }
    zlib[0] = 0x78;  // deflate, a window of 32 KiB
    zlib[1] = 0x01;  // no dictionary, and the check bits
    BitWriter bits(zlib.data() + 2);
    std::size_t first = 0;
    do {  // one block at least, so that even nothing makes a stream
        const std::size_t n = std::min(kBlockTokens, count - first);
        WriteBlock(bits, tokens.data() + first, n, first + n == count);
        first += n;
    } while (first < count);
    std::uint8_t* end = bits.Finish();
    const std::uint32_t adler = libdeflate_adler32(1, lines.data(), lines.size());
    for (int i = 0; i < 4; ++i) {
        *end++ = static_cast<std::uint8_t>(adler >> (24 - 8 * i));
    }
    return static_cast<std::size_t>(end - zlib.data());
}
