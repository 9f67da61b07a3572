#include "vcl/ProgressBar.h"

#include <QProgressBar>
#include <algorithm>

#include "vcl/Form.h"

namespace {
QProgressBar* Bar(QWidget* widget) {
    return static_cast<QProgressBar*>(widget);
}
}  // namespace

TProgressBar::TProgressBar(TForm* Owner) : TWinControl(Owner, new QProgressBar(Owner->Widget())) {
    Bar(Widget())->setTextVisible(false);
    Bar(Widget())->setRange(0, 100);
    Bar(Widget())->setValue(0);
}

int TProgressBar::Min() const {
    return Bar(Widget())->minimum();
}
int TProgressBar::Max() const {
    return Bar(Widget())->maximum();
}
int TProgressBar::Position() const {
    return Bar(Widget())->value();
}

// Qt would reset or ignore a value outside the range; the bar holds it at the end instead.
void TProgressBar::SetMin(int min) {
    const int position = Position();
    Bar(Widget())->setMinimum(min);
    SetPosition(position);
}

void TProgressBar::SetMax(int max) {
    const int position = Position();
    Bar(Widget())->setMaximum(max);
    SetPosition(position);
}

void TProgressBar::SetPosition(int position) {
    Bar(Widget())->setValue(std::clamp(position, Min(), Max()));
}
