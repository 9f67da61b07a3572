// SPDX-License-Identifier: MIT
#include "plugins/MoeDevice.h"

#include <QByteArray>

#include "convert/MoeClaim.h"

namespace {

std::span<const std::uint8_t> Bytes(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

}  // namespace

std::int64_t DeviceSource::Read(std::span<std::uint8_t> into) {
    return device_.read(reinterpret_cast<char*>(into.data()), static_cast<qint64>(into.size()));
}

std::optional<MoeHeader> PeekHeader(QIODevice& device) {
    const QByteArray bytes = device.peek(kMoeHeaderBytes);
    if (bytes.size() < static_cast<qsizetype>(kMoeHeaderBytes)) {
        return std::nullopt;
    }
    const MoeHeader header = MoeHeader::Read(Bytes(bytes).data());
    return header.FitsCanvas() ? std::optional(header) : std::nullopt;
}

bool LooksLikeMoe(QIODevice& device) {
    // Most data is told apart by its first 4 bytes; only a plausible header costs a peek.
    return PeekHeader(device) && LooksLikeMoe(Bytes(device.peek(kMoeClaimPeekBytes)));
}
