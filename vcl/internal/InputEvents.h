// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: the user's keys and double-clicks on a widget, reported to a control's
// handlers.

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

#include <functional>

#include "vcl/Component.h"
#include "vcl/Keys.h"

class QWidget;

namespace vcl {

// Reports key presses on `widget` (and those its children pass up) to `handler` as virtual key
// codes; a key the handler takes (Key set to 0) goes no further.
void ReportKeys(QWidget* widget, TObject* sender, const TKeyEvent& handler);

// Reports double-clicks of the left button on `widget` to `handler` with the position in the
// widget's coordinates, also while the widget is disabled.
void ReportDoubleClicks(QWidget* widget, std::function<void(int x, int y)> handler);

}  // namespace vcl
