// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Texts are UTF-8 inside the program and UTF-16 only where Windows is called. An unpaired
// surrogate, which no UTF-8 holds, becomes U+FFFD, as does a byte that is not UTF-8.
std::string Utf8FromUtf16(std::wstring_view text);
std::wstring Utf16FromUtf8(std::string_view text);

// The path Windows is given for the UTF-8 path `path`: made whole as Windows reads a name
// (from the current folder, '/' as '\', "." and ".." taken away, trailing dots and spaces
// dropped, a reserved name such as CON or AUX.bmp the device it names), then marked "\\?\"
// so that its length is not bound to 260 characters. A path already so marked is taken as
// it is.
std::wstring WindowsPath(std::string_view path);
