// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "vcl/Control.h"

// A picture drawn at 1:1 from the control's top-left corner; what it does not cover shows the
// form's colour. Knows pixels only: rows of 3-byte pixels in the order blue, green, red (a
// 24-bit BMP pixel's order).
class TImage : public TControl {
  public:
    explicit TImage(TForm* Owner);

    // Copies `width` × `height` pixels; row y begins at `pixels + y * rowBytes`. With AutoSize
    // on, the control takes the picture's size. A size of 0 clears the picture.
    void SetPicture(int width, int height, const std::uint8_t* pixels, std::size_t rowBytes);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

  private:
    bool autoSize_ = false;
};
