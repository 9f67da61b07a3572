// SPDX-License-Identifier: MIT
#pragma once

#include <QImageIOHandler>

class QIODevice;

// Reads MOE pictures for Qt's image readers, with the pixels the BMP file of the same file
// would hold. One picture a file, no animation, no writing.
class MoeHandler : public QImageIOHandler {
  public:
    bool canRead() const override;
    bool read(QImage* image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

    // Whether the device's next bytes begin with a plausible header (width 1 to 640, height
    // 1 to 480), looked at without consuming them.
    static bool CanRead(QIODevice* device);
};
