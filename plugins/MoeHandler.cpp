// SPDX-License-Identifier: MIT
#include "plugins/MoeHandler.h"

#include <QImage>
#include <QSize>
#include <QVariant>
#include <QtGlobal>
#include <cstdint>

#include "convert/MoeEncoder.h"
#include "convert/MoePicture.h"
#include "plugins/MoeDevice.h"

// Carries MOE pictures between the handler's device and QImage. The calls that only ask about a
// picture look at its header through PeekHeader, which consumes nothing, so they can come before a
// read; reading then takes the bytes from the device's current position. Both directions work on
// rows of blue, green, red bytes and give up without a device.
bool MoeHandler::canRead() const {
    if (device() == nullptr || !PeekHeader(*device())) {
        return false;
    }
    setFormat("moe");
    return true;
}

bool MoeHandler::read(QImage* image) {
    if (device() == nullptr) {
        return false;
    }
    DeviceSource source(*device());
    MoePicture picture;
    if (!ReadPicture(source, picture).Ok()) {
        return false;
    }
    const int width = static_cast<int>(picture.width);
    const int height = static_cast<int>(picture.height);
    QImage result(width, height, QImage::Format_RGB32);
    if (result.isNull()) {
        return false;  // out of memory
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = picture.Row(static_cast<std::uint32_t>(y));
        auto* to = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x, from += kPixelBytes) {
            // MOE pixels lie as blue, green, red: the bytes 1, 2, 3 become 0xFF030201, red 3 on
            // top below the opaque alpha.
            to[x] = qRgb(from[2], from[1], from[0]);
        }
    }
    *image = std::move(result);
    return true;
}

bool MoeHandler::write(const QImage& image) {
    if (device() == nullptr || image.isNull()) {
        return false;
    }
    if (image.width() > static_cast<int>(kCanvasWidth) ||
        image.height() > static_cast<int>(kCanvasHeight)) {
        qWarning("moe: a picture of %dx%d pixels is larger than a MOE picture can be (640x480)",
                 image.width(), image.height());
        return false;
    }
    // BGR888 has the encoder's byte order. QImage pads rows to 4 bytes (3 pixels take 12 bytes,
    // not 9), so the stride goes along; `rows` must outlive `picture`, which points into it.
    const QImage rows = image.convertToFormat(QImage::Format_BGR888);
    std::vector<std::uint8_t> file;
    const PictureRows picture{static_cast<std::uint32_t>(rows.width()),
                              static_cast<std::uint32_t>(rows.height()), rows.constBits(),
                              static_cast<std::size_t>(rows.bytesPerLine())};
    // A failed conversion gives a null image, caught here before the encoder gets its pointer.
    if (rows.isNull() || !EncodeMoe(picture, file).Ok()) {
        return false;  // out of memory
    }
    // A write that takes fewer bytes than the file has counts as a failure.
    return device()->write(reinterpret_cast<const char*>(file.data()),
                           static_cast<qint64>(file.size())) == static_cast<qint64>(file.size());
}

bool MoeHandler::supportsOption(ImageOption option) const {
    return option == Size || option == ImageFormat;
}

QVariant MoeHandler::option(ImageOption option) const {
    const std::optional<MoeHeader> header =
        device() != nullptr ? PeekHeader(*device()) : std::nullopt;
    if (!header) {
        return {};
    }
    if (option == Size) {
        return QSize(header->width, header->height);
    }
    if (option == ImageFormat) {
        return QImage::Format_RGB32;
    }
    return {};
}
