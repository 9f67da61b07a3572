// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace moetest {

// Text from pieces, strings and numbers, each appended in turn: Cat("f", 3, ".moe") is
// "f3.moe". Appending keeps g++ 12 from warning falsely (-Wrestrict, at -O2 and above) about
// the copy that `"f" + std::to_string(3)` compiles to.
template <class... Pieces>
std::string Cat(const Pieces&... pieces) {
    std::string text;
    const auto append = [&text](const auto& piece) {
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(piece)>>) {
            text += std::to_string(piece);
        } else {
            text += std::string_view(piece);
        }
    };
    (append(pieces), ...);
    return text;
}

}  // namespace moetest
