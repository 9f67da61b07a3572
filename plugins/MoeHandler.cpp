// SPDX-License-Identifier: MIT
#include "plugins/MoeHandler.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QVariant>
#include <cstdint>
#include <span>

#include "convert/MoePicture.h"

namespace {

std::span<const std::uint8_t> Bytes(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

}  // namespace

bool MoeHandler::CanRead(QIODevice* device) {
    return device != nullptr && PlausibleMoeHeader(Bytes(device->peek(kMoeHeaderBytes)));
}

bool MoeHandler::canRead() const {
    if (!CanRead(device())) {
        return false;
    }
    setFormat("moe");
    return true;
}

bool MoeHandler::read(QImage* image) {
    QIODevice* source = device();
    if (source == nullptr || !CanRead(source)) {
        return false;
    }
    const QByteArray file = source->readAll();
    MoePicture picture;
    if (!DecodePicture(Bytes(file), picture).Written()) {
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
    QIODevice* source = device();
    if (source == nullptr || !CanRead(source)) {
        return {};
    }
    if (option == Size) {
        const QByteArray header = source->peek(kMoeHeaderBytes);
        const auto* p = reinterpret_cast<const std::uint8_t*>(header.constData());
        return QSize(p[0] | (p[1] << 8), p[2] | (p[3] << 8));
    }
    if (option == ImageFormat) {
        return QImage::Format_RGB32;
    }
    return {};
}
