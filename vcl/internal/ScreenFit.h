// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: where a window opens on its screen.

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

#include <QRect>

namespace vcl {

// Where a window whose outer rectangle (frame included) would be `window` goes on a screen
// whose free area is `area`: where it is when it lies wholly inside the area, else centred in
// it. A window larger than the area keeps its top-left corner, and with it its title bar,
// inside the area.
QRect FitIntoArea(const QRect& window, const QRect& area);

}  // namespace vcl
