// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// File names as a terminal, a log or a message box shows them, where a name must neither
// forge extra lines nor send a terminal commands.

// Whether `name` holds only printable UTF-8: no control characters (C0, DEL, C1) and no
// bytes that are not UTF-8.
bool IsPrintableName(std::string_view name);

// `name` with each control character and each byte that is not UTF-8 written as an escape
// (\a \b \t \n \v \f \r, \E for ESC, else \ooo in octal) and a backslash before each
// backslash and each character of `alsoEscaped`, so every escape reads back as one byte.
std::string EscapedName(std::string_view name, std::string_view alsoEscaped = "");
