// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "convert/MoeDecoder.h"

namespace moetest {

// The format's decoding rules taken literally, one pixel at a time, with nothing done for
// speed: what the real decoder is compared with.
void ReferenceDecodeMoe(std::span<const std::uint8_t> file, DecodeCanvas& canvas);

}  // namespace moetest
