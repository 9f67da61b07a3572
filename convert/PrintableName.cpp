// SPDX-License-Identifier: MIT
#include "convert/PrintableName.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the valid, printable UTF-8 character at the start of `text`, or 0.
std::size_t PrintableCharacter(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return lead >= 0x20 && lead != 0x7F ? 1 : 0;
    }
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i) & 0x3F);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid =
        code >= smallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    // C1 control characters move terminals as the C0 ones do.
    const bool control = code >= 0x80 && code <= 0x9F;
    return valid && !control ? length : 0;
}

}  // namespace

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
            if (name[at] == '\\' ||
                (length == 1 && alsoEscaped.find(name[at]) != alsoEscaped.npos)) {
                escaped += '\\';
            }
            escaped += name.substr(at, length);
            at += length;
            continue;
        }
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
                char octal[5];
                std::snprintf(octal, sizeof octal, "\\%03o", byte);
                escaped += octal;
            }
        }
    }
    return escaped;
}
