// SPDX-License-Identifier: MIT
#include "vcl/internal/TextLine.h"

#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace vcl {
namespace {

// What reaches furthest up and down in the names a picker shows: kana with voiced and
// semi-voiced marks, kanji, brackets and a bar, descenders and the underscore.
const QString kReach = QStringLiteral("ダぱ画像驚()[]|gjpqy_Q");

QFont Unsmoothed(QFont font, int pixels) {
    font.setPixelSize(pixels);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// The rows of ink that `font` lays above (negative) and below its baseline for kReach, as
// drawn; {0, -1} when it draws nothing.
std::pair<int, int> InkReach(const QFont& font) {
    const int size = QFontInfo(font).pixelSize();
    const int baseline = 2 * size;
    QImage image(kReach.size() * 2 * size + 8, 4 * size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(4, baseline), kReach);
    painter.end();
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(row, row + image.width(),
                        [](QRgb p) { return p != qRgb(255, 255, 255); })) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    return top < 0 ? std::pair{0, -1} : std::pair{top - baseline, bottom - baseline};
}

TextLine Fit(const QFont& font) {
    const int characters = std::max(1, QFontInfo(font).pixelSize());
    for (int pixels = characters; pixels > 1; --pixels) {
        const QFont drawn = Unsmoothed(font, pixels);
        const auto [top, bottom] = InkReach(drawn);
        if (bottom - top + 1 <= characters) {
            return {drawn, characters, characters - 1 - bottom};
        }
    }
    const QFont smallest = Unsmoothed(font, 1);
    return {smallest, characters, characters - 1 - InkReach(smallest).second};
}

}  // namespace

// Measured once per font: every row of every list is drawn on it.
TextLine LineOf(const QFont& font) {
    static QHash<QString, TextLine> lines;
    const QString key = font.key() + u'|' + QFontInfo(font).family();
    if (const auto it = lines.constFind(key); it != lines.constEnd()) {
        return *it;
    }
    return *lines.insert(key, Fit(font));
}

}  // namespace vcl
