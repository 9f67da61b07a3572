// SPDX-License-Identifier: MIT
#include "vcl/ProgressBar.h"

#include <QProgressBar>
#include <algorithm>

#include "vcl/Form.h"
#include "vcl/internal/Widgets.h"

namespace {
// Wraps a QProgressBar, which itself holds the range and the position. Both range setters save the
// position, change one end and put the position back through SetPosition, which clamps it.
QProgressBar* Bar(QWidget* widget) {
    return static_cast<QProgressBar*>(widget);
}
}  // namespace

TProgressBar::TProgressBar(TForm* Owner)
    : TWinControl(Owner, new QProgressBar(vcl::WidgetOf(Owner))) {
    Bar(vcl::WidgetOf(this))->setTextVisible(false);
    Bar(vcl::WidgetOf(this))->setRange(0, 100);
    Bar(vcl::WidgetOf(this))->setValue(0);
}

int TProgressBar::Min() const {
    return Bar(vcl::WidgetOf(this))->minimum();
}
int TProgressBar::Max() const {
    return Bar(vcl::WidgetOf(this))->maximum();
}
int TProgressBar::Position() const {
    return Bar(vcl::WidgetOf(this))->value();
}

// Qt would reset or ignore a value outside the range; the bar holds it at the end instead.
void TProgressBar::SetMin(int min) {
    // Read before the range changes, because Qt resets a value left outside it: at position 20,
    // SetMin(30) ends at 30.
    const int position = Position();
    Bar(vcl::WidgetOf(this))->setMinimum(min);
    SetPosition(position);
}

void TProgressBar::SetMax(int max) {
    const int position = Position();
    Bar(vcl::WidgetOf(this))->setMaximum(max);
    SetPosition(position);
}

void TProgressBar::SetPosition(int position) {
    // std::clamp needs Min() <= Max(), which Qt keeps by moving the other end.
    Bar(vcl::WidgetOf(this))->setValue(std::clamp(position, Min(), Max()));
}
