// SPDX-License-Identifier: MIT
#pragma once

// Every window test runs with one initialised application object (`Application`) whose title
// is kTitle.
namespace vcltest {
inline constexpr const char* kTitle = "ミナトリウム ビットマップコンバータ";
}  // namespace vcltest
