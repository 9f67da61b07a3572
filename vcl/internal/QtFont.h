// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: the layer's fonts as Qt's.

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

#include <QFont>
#include <QFontInfo>
#include <cstdlib>

#include "vcl/Font.h"
#include "vcl/internal/QtText.h"

namespace vcl {

inline QFont ToQFont(const TFont& font) {
    QFont result(ToQString(font.Name));
    result.setPixelSize(std::abs(font.Height));
    return result;
}

inline TFont ToTFont(const QFont& font) {
    // A font set in points has pixelSize() -1, so QFontInfo resolves it; 12 pixels become Height
    // -12, which ToQFont turns back into 12.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return TFont{ToStdString(font.family()), -pixels};
}

}  // namespace vcl
