// SPDX-License-Identifier: MIT
#pragma once

#include <QImageIOHandler>

// Reads MOE pictures for Qt's image readers, with the pixels the BMP file of the same file
// would hold, and writes them for Qt's image writers. One picture a file, no animation. The
// device is read in pieces and only as far as the picture goes (and no further than
// kViewerIdleBytes of padding), so memory stays the same whatever the device holds.
class MoeHandler : public QImageIOHandler {
  public:
    // Whether the device begins with the header of a picture that fits the canvas.
    bool canRead() const override;
    bool read(QImage* image) override;
    // Writes the shortest MOE file of `image` (EncodeMoe), its pixels as 8-bit RGB, alpha
    // left out. A picture larger than 640 × 480 is refused, the reason in Qt's log: Qt's
    // writer gives its handlers no way to tell why ("Unknown error").
    bool write(const QImage& image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;
};
