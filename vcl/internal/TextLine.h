// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: how the layer puts a line of text in a cell (a label, a list row).

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

#include <QFont>

namespace vcl {

// A line of text as drawn in a cell: the font it is drawn in, the line's height and its
// baseline counted from the line's top.
struct TextLine {
    QFont font;
    int height;
    int baseline;
};

// The class library sizes a font by its characters' height and lays its controls out for lines
// of just that height: 12-pixel labels and file rows for the 12-pixel window font. Faces differ
// in how far their glyphs reach above and below the baseline (Noto Sans CJK's kana with voiced
// marks and its brackets need 15 rows at 12 pixels, IPAPGothic's 12), so the line is measured
// on the face itself: its tallest kana, kanji, brackets, underscores and descenders, as drawn.
// The text is drawn at the largest size up to the font's own whose ink fits the line, never
// cut, with the lowest ink on the line's lowest row. Drawn from pixels, unsmoothed and fitted
// to the pixel grid, as the class library draws names at these small sizes: smoothed, faces
// spread faint pixels a row above and below their glyphs.
TextLine LineOf(const QFont& font);

}  // namespace vcl
