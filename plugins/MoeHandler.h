// SPDX-License-Identifier: MIT
#pragma once

#include <QImageIOHandler>

// Reads MOE pictures for Qt's image readers, with the pixels the BMP file of the same file
// would hold. One picture a file, no animation, no writing. The device is read in pieces and
// only as far as the picture goes (and no further than kViewerIdleBytes of padding), so
// memory stays the same whatever the device holds.
class MoeHandler : public QImageIOHandler {
  public:
    // Whether the device begins with the header of a picture that fits the canvas.
    bool canRead() const override;
    bool read(QImage* image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;
};
