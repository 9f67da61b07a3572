// SPDX-License-Identifier: MIT
#include "convert/PrintableName.h"

#include <cstdint>
#include <cstdio>

#include "convert/Utf8.h"

namespace {

// The length of the valid, printable UTF-8 character at the start of `text`, or 0.
std::size_t PrintableCharacter(std::string_view text) {
    const Utf8Character character = ReadUtf8(text);
    // C1 control characters move terminals as the C0 ones do.
    const bool control =
        character.code < 0x20 || (character.code >= 0x7F && character.code <= 0x9F);
    // Callers see the same 0 for a control character and for a bad byte.
    return control ? 0 : character.length;
}

}  // namespace

// Stops at the first character refused; an empty name passes.
bool IsPrintableName(std::string_view name) {
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = PrintableCharacter(name.substr(at));
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string EscapedName(std::string_view name, std::string_view alsoEscaped) {
    std::string escaped;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = PrintableCharacter(name.substr(at));
        if (length > 0) {
            // `alsoEscaped` is matched against one-byte characters only, so a backslash never
            // lands inside a longer one.
            if (name[at] == '\\' ||
                (length == 1 && alsoEscaped.find(name[at]) != alsoEscaped.npos)) {
                escaped += '\\';
            }
            escaped += name.substr(at, length);
            at += length;
            continue;
        }
        // Takes one byte, then looks afresh at the next. The C1 control U+0085, bytes C2 85,
        // becomes \302\205, since 85 alone starts no character.
        const auto byte = static_cast<std::uint8_t>(name[at++]);
        switch (byte) {
            case '\a':
                escaped += "\\a";
                break;
            case '\b':
                escaped += "\\b";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\v':
                escaped += "\\v";
                break;
            case '\f':
                escaped += "\\f";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case 0x1B:
                escaped += "\\E";
                break;
            default: {
                // Room for the backslash, three digits and the closing null, as a byte is at most
                // 377 in octal. Always three digits, so that a digit following in the name is not
                // taken into the escape: byte 1 and then "7" gives \0017.
                char octal[5];
                std::snprintf(octal, sizeof octal, "\\%03o", byte);
                escaped += octal;
            }
        }
    }
    return escaped;
}
