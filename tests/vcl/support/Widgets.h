// SPDX-License-Identifier: MIT
#pragma once

// For tests only: the toolkit widget behind a window or control, to send it input and look at
// what it draws. The program's own code has no way to it.

#include <QWidget>
#include <memory>

#include "vcl/internal/Widgets.h"

namespace vcltest {

using vcl::WidgetOf;

template <class Owned>
QWidget* WidgetOf(const std::unique_ptr<Owned>& owned) {
    return vcl::WidgetOf(owned.get());
}

}  // namespace vcltest
