// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: the toolkit widgets behind the layer's windows and controls.

#include "vcl/Control.h"
#include "vcl/Form.h"

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

namespace vcl {

struct WidgetAccess {
    static QWidget* Of(const TControl* control) { return control->widget_; }
    static QWidget* Of(const TForm* form) { return form->widget_; }
};

inline QWidget* WidgetOf(const TControl* control) {
    return WidgetAccess::Of(control);
}

inline QWidget* WidgetOf(const TForm* form) {
    return WidgetAccess::Of(form);
}

}  // namespace vcl
