// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: where the layer puts a line of text in a cell (a label, a list row).

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

namespace vcl {

// A line's height and its baseline, counted from the line's top.
struct TextLine {
    int height;
    int baseline;
};

// The face as the class library draws names in its labels and lists at these small sizes: from
// pixels, unsmoothed, fitted to the pixel grid. Smoothed, the substitute face spreads faint
// pixels a row above and below its glyphs, which no 12-pixel cell has room for; unsmoothed and
// fully hinted, its glyphs keep to 12 rows at 12 pixels, as the original face's bitmaps do.
inline QFont CellFont(QFont font) {
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// The class library sizes a font by its characters' height and lays its controls out for lines
// of just that height: 12-pixel rows and labels for the 12-pixel window font. The substitute
// font's own line is a pixel taller (Qt rounds its ascent and its descent up, 11 + 2), and
// drawn by Qt's rules in such a cell it loses its bottom row, where underscores and descenders
// are. So a line is as high as the characters, and the font's descent still fits below its
// baseline; the row given up is the one that rounding the ascent up added on top.
inline TextLine LineOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int characters = QFontInfo(font).pixelSize();
    if (characters <= 0 || metrics.height() <= characters) {
        return {metrics.height(), metrics.ascent()};
    }
    return {characters, characters - metrics.descent()};
}

}  // namespace vcl
