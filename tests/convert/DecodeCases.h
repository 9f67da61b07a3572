// SPDX-License-Identifier: MIT
#pragma once

// The decoder's table of edge cases: small files and the canvas each must give, also
// used by the encoder's round trips.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convert/MoeDecoder.h"
#include "support/MoeEncoder.h"

namespace decodecases {

using moetest::Bytes;
using moetest::MoeFile;
using Pixel = std::array<std::uint8_t, 3>;

inline const Pixel A = {0x11, 0x22, 0x33};
inline const Pixel B = {0x44, 0x55, 0x66};

// Distinct, never all-zero pixels P(0), P(1), ...
inline Pixel P(int i) {
    return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0x5A};
}

class StreamBuilder {
  public:
    StreamBuilder& Run(int count, const Pixel& p) {
        bytes_.push_back(static_cast<std::uint8_t>(count));
        bytes_.insert(bytes_.end(), p.begin(), p.end());
        return *this;
    }
    StreamBuilder& Runs(int codes, int count, const Pixel& p) {
        for (int i = 0; i < codes; ++i)
            Run(count, p);
        return *this;
    }
    // A copy code of `count` pixels P(first), P(first + 1), ...
    StreamBuilder& Copy(int count, int first) {
        bytes_.push_back(static_cast<std::uint8_t>(0x80 + count));
        for (int i = 0; i < count; ++i) {
            const Pixel p = P(first + i);
            bytes_.insert(bytes_.end(), p.begin(), p.end());
        }
        return *this;
    }
    StreamBuilder& Raw(const Bytes& raw) {
        bytes_.insert(bytes_.end(), raw.begin(), raw.end());
        return *this;
    }
    Bytes File(std::uint16_t width, std::uint16_t height) const {
        return MoeFile(width, height, bytes_);
    }
    // The file cut after its first `keep` bytes.
    Bytes Cut(std::uint16_t width, std::uint16_t height, std::size_t keep) const {
        Bytes file = File(width, height);
        file.resize(keep);
        return file;
    }

  private:
    Bytes bytes_;
};

struct Canvas {
    std::unique_ptr<DecodeCanvas> bytes = std::make_unique<DecodeCanvas>();
    void Put(std::size_t at, const Pixel& p) { std::memcpy(bytes->data() + at, p.data(), 3); }
    void Fill(std::size_t from, std::size_t to, const Pixel& p) {
        for (std::size_t at = from; at < to; at += 3)
            Put(at, p);
    }
};

struct DecodeCase {
    std::string name;
    Bytes file;
    std::function<void(Canvas&)> expected;  // paints every byte that must not stay 0
};

// The table: each file with the canvas it must paint.
std::vector<DecodeCase> Cases();

}  // namespace decodecases
