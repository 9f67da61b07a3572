// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Texts are UTF-8 inside the program and UTF-16 only where Windows is called. An unpaired
// surrogate, which no UTF-8 holds, becomes U+FFFD.
std::string Utf8FromUtf16(std::wstring_view text);
