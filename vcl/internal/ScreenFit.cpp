// SPDX-License-Identifier: MIT
#include "vcl/internal/ScreenFit.h"

#include <algorithm>

namespace vcl {

// Chooses where a window opens by moving it, never by resizing it.
QRect FitIntoArea(const QRect& window, const QRect& area) {
    if (area.contains(window)) {
        return window;
    }
    // A width of 1200 in an area of 1000 gives -100, raised to 0.
    const int left = area.left() + std::max(0, (area.width() - window.width()) / 2);
    const int top = area.top() + std::max(0, (area.height() - window.height()) / 2);
    return QRect(QPoint(left, top), window.size());
}

}  // namespace vcl
