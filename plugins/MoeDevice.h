// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>
#include <optional>

#include "convert/MoeDecoder.h"
#include "convert/MoeReading.h"

// A toolkit's device as a source of a MOE file's bytes, read from where it stands, piece by
// piece, sequential devices (pipes, sockets) included.
class DeviceSource final : public MoeSource {
  public:
    explicit DeviceSource(QIODevice& device) : device_(device) {}
    std::int64_t Read(std::span<std::uint8_t> into) override;

  private:
    QIODevice& device_;
};

// The header at the device's position when it is one of a picture that fits the canvas,
// looked at without consuming it.
std::optional<MoeHeader> PeekHeader(QIODevice& device);

// Whether the device's data, looked at from its position without consuming it (at most
// kMoeClaimPeekBytes), looks like a MOE picture (LooksLikeMoe).
bool LooksLikeMoe(QIODevice& device);
