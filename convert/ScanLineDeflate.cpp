// SPDX-License-Identifier: MIT
#include "ScanLineDeflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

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

// The length code of each match length, counted from the first length symbol.
constexpr auto kLengthCode = [] {
    std::array<std::uint8_t, kMaxMatch + 1> codes{};
    for (std::size_t code = 0; code < 29; ++code) {
        const std::size_t end = code == 28 ? kMaxMatch + 1 : kLengthBase[code + 1];
        for (std::size_t length = kLengthBase[code]; length < end; ++length) {
            codes[length] = static_cast<std::uint8_t>(code);
        }
    }
    return codes;
}();

int DistanceCode(std::uint32_t distance) {
    if (distance <= 4) {
        return static_cast<int>(distance) - 1;
    }
    const int high = static_cast<int>(std::bit_width(distance - 1)) - 1;
    return 2 * high + static_cast<int>(((distance - 1) >> (high - 1)) & 1);
}

// A match is its length above 16 bits and its distance below; a literal is its byte.
constexpr std::uint32_t kMatchFlag = 0x10000;
bool IsMatch(std::uint32_t token) {
    return token >= kMatchFlag;
}

std::uint64_t Load64(const std::uint8_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

// The bytes at the start of two words that are the same, told by the word of their
// differences (not 0).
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

// What DeflateScanLines keeps from file to file: the tokens, and the last place of each
// hash of three bytes.
struct Tables {
    std::vector<std::uint32_t> tokens;
    std::array<std::uint32_t, std::size_t{1} << kMaxHashBits> last;
};

// Greedy parsing into `tables.tokens`: at each place the longest of the three candidates'
// matches, else a literal. Inside a match nothing is looked at or remembered.
std::size_t Tokenize(std::span<const std::uint8_t> lines, std::size_t lineBytes,
                     std::size_t pixelBytes, Tables& tables) {
    auto& [tokens, last] = tables;
    // A table about the size of the input, of which only the part used is cleared: clearing
    // all of it would cost more than a small picture's compression. Any earlier place is a
    // candidate, so a stale entry costs a look, never a wrong match.
    const int hashBits =
        std::clamp(static_cast<int>(std::bit_width(lines.size())) - 2, 8, kMaxHashBits);
    std::fill_n(last.begin(), std::size_t{1} << hashBits, 0);
    if (tokens.size() < lines.size()) {
        tokens.resize(lines.size());
    }
    const std::uint8_t* in = lines.data();
    const std::size_t size = lines.size();
    std::size_t count = 0;
    std::size_t at = 0;
    // Candidates are compared a word at a time; the last bytes, where no word fits, go as
    // literals.
    while (at + 8 <= size) {
        const std::uint64_t word = Load64(in + at);
        const std::size_t limit = std::min(kMaxMatch, size - at);
        std::size_t length = 0;
        std::size_t distance = 0;
        // One compare passes over a candidate whose first three bytes differ.
        const auto consider = [&](std::size_t back) {
            if (back - 1 >= std::min(at, kWindow)) {
                return;
            }
            const std::uint64_t differ = word ^ Load64(in + at - back);
            if ((differ & kFirstThree) != 0) {
                return;
            }
            const std::size_t found =
                differ != 0 ? SameBytes(differ) : MatchLength(in + at, back, 8, limit);
            if (found > length) {
                length = found;
                distance = back;
            }
        };
        consider(pixelBytes);
        if (length < limit) {
            consider(lineBytes);
        }
        if (length < limit) {
            const std::uint32_t three = in[at] | (in[at + 1] << 8) | (in[at + 2] << 16);
            std::uint32_t& slot = last[(three * 2654435761u) >> (32 - hashBits)];
            const std::size_t back = at - slot;
            slot = static_cast<std::uint32_t>(at);
            if (back != pixelBytes && back != lineBytes) {
                consider(back);
            }
        }
        if (length >= kMinMatch) {
            tokens[count++] = static_cast<std::uint32_t>(length << 16 | distance);
            at += length;
        } else {
            tokens[count++] = in[at++];
        }
    }
    for (; at < size; ++at) {
        tokens[count++] = in[at];
    }
    return count;
}

// Bits into bytes from the lowest bit up, as deflate packs them. At most 48 bits are put
// between two calls of Flush, which stores a whole word and keeps what is not yet a byte:
// a branch on each put would be mispredicted as often as taken.
class BitWriter {
  public:
    explicit BitWriter(std::uint8_t* out) : out_(out) {}

    void Put(std::uint32_t bits, int count) {
        buffer_ |= std::uint64_t{bits} << count_;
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
        const int bytes = count_ / 8;
        out_ += bytes;
        buffer_ >>= 8 * bytes;  // at most 6 bytes: fewer than 56 bits were held
        count_ -= 8 * bytes;
    }
    // The end of the written bytes, the last one padded with zero bits.
    std::uint8_t* Finish() {
        Flush();
        return out_ + (count_ > 0 ? 1 : 0);
    }

  private:
    std::uint8_t* out_;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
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
        int n = 0;
        for (int symbol = 0; symbol < count; ++symbol) {
            if (weights[symbol] != 0) {
                leaves[n++] = symbol;
            }
        }
        std::sort(leaves.begin(), leaves.begin() + n, [&](int a, int b) {
            return weights[a] != weights[b] ? weights[a] < weights[b] : a < b;
        });
        for (int i = 0; i < n; ++i) {
            nodeWeight[i] = weights[leaves[i]];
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
    std::array<std::uint32_t, kLiteralLengthSymbols> literalFrequencies{};
    std::array<std::uint32_t, kDistanceSymbols> distanceFrequencies{};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t token = tokens[i];
        if (IsMatch(token)) {
            ++literalFrequencies[kFirstLengthSymbol + kLengthCode[token >> 16]];
            ++distanceFrequencies[DistanceCode(token & 0xFFFF)];
        } else {
            ++literalFrequencies[token];
        }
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
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t token = tokens[i];
        if (!IsMatch(token)) {
            literals.Put(bits, static_cast<int>(token));
            bits.Flush();
            continue;
        }
        const std::uint32_t length = token >> 16;
        const int lengthCode = kLengthCode[length];
        literals.Put(bits, kFirstLengthSymbol + lengthCode);
        bits.Put(length - kLengthBase[lengthCode], kLengthExtra[lengthCode]);
        const std::uint32_t distance = token & 0xFFFF;
        const int distanceCode = DistanceCode(distance);
        distances.Put(bits, distanceCode);
        bits.Put(distance - kDistanceBase[distanceCode], kDistanceExtra[distanceCode]);
        bits.Flush();
    }
    literals.Put(bits, kEndOfBlock);
    bits.Flush();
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
