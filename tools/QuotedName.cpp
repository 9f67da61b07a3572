// SPDX-License-Identifier: MIT
#include "QuotedName.h"

#include "convert/PrintableName.h"

std::string QuotedName(std::string_view name) {
    if (IsPrintableName(name)) {
        return std::string(name);
    }
    return "$'" + EscapedName(name, "'") + "'";
}
