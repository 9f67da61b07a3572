// SPDX-License-Identifier: MIT
#include "OutputName.h"

// Cuts a name at its first or last dot and appends the suffix; without a dot, npos keeps the whole
// name.
std::string OutputFileName(std::string_view sourceName, NameRule rule, std::string_view suffix) {
    std::string name(sourceName.substr(
        0, rule == NameRule::Full ? sourceName.rfind('.') : sourceName.find('.')));
    name += suffix;
    return name;
}

std::string BmpFileName(std::string_view moeName) {
    return OutputFileName(moeName, NameRule::FirstDot, ".bmp");
}
