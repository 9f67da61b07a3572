// SPDX-License-Identifier: MIT
#include "plugins/MoeHandler.h"

#include <QImage>
#include <QSize>
#include <QVariant>
#include <cstdint>

#include "convert/MoePicture.h"
#include "plugins/MoeDevice.h"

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
    if (!ReadPicture(source, picture).Written()) {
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
            to[x] = qRgb(from[2], from[1], from[0]);
        }
    }
    *image = std::move(result);
    return true;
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
