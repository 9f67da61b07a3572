// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// A font as the layout names it. Height follows the class library: a negative value is the
// height of the characters in pixels (-12: characters 12 pixels high); a positive one is taken
// the same way. Charset and colour are not kept: text is Unicode, drawn in the window's text
// colour.
struct TFont {
    std::string Name;
    int Height = -12;

    bool operator==(const TFont&) const = default;
};
