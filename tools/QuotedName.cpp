// SPDX-License-Identifier: MIT
#include "QuotedName.h"

#include "convert/PrintableName.h"

// Passes a printable name through and escapes the rest within $'...'.
std::string QuotedName(std::string_view name, std::string_view separator) {
    // find reports an empty separator at 0 in every name, so emptiness is tested first.
    if (IsPrintableName(name) && (separator.empty() || name.find(separator) == name.npos)) {
        return std::string(name);
    }
    return "$'" + EscapedName(name, "'") + "'";
}
