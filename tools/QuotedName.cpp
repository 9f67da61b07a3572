// SPDX-License-Identifier: MIT
#include "QuotedName.h"

#include <cstdint>
#include <cstdio>

#include "Utf8.h"

namespace {

// The length of the valid, printable UTF-8 character at the start of `text`, or 0.
std::size_t PrintableCharacter(std::string_view text) {
    const Utf8Character character = ReadUtf8(text);
    // C1 control characters move terminals as the C0 ones do.
    const bool control =
        character.code < 0x20 || (character.code >= 0x7F && character.code <= 0x9F);
    return control ? 0 : character.length;
}

bool IsPlain(std::string_view name) {
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = PrintableCharacter(name.substr(at));
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

}  // namespace

std::string QuotedName(std::string_view name, std::string_view separator) {
    if (IsPlain(name) && (separator.empty() || name.find(separator) == name.npos)) {
        return std::string(name);
    }
    std::string quoted = "$'";
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = PrintableCharacter(name.substr(at));
        if (length > 0) {
            if (name[at] == '\'' || name[at] == '\\') {
                quoted += '\\';
            }
            quoted += name.substr(at, length);
            at += length;
            continue;
        }
        const auto byte = static_cast<std::uint8_t>(name[at++]);
        switch (byte) {
            case '\a':
                quoted += "\\a";
                break;
            case '\b':
                quoted += "\\b";
                break;
            case '\t':
                quoted += "\\t";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\v':
                quoted += "\\v";
                break;
            case '\f':
                quoted += "\\f";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case 0x1B:
                quoted += "\\E";
                break;
            default: {
                char octal[5];
                std::snprintf(octal, sizeof octal, "\\%03o", byte);
                quoted += octal;
            }
        }
    }
    quoted += '\'';
    return quoted;
}
