// SPDX-License-Identifier: MIT
#include "vcl/Control.h"

#include <QWidget>

#include "vcl/Form.h"
#include "vcl/Label.h"
#include "vcl/internal/Accessibility.h"
#include "vcl/internal/QtFont.h"
#include "vcl/internal/Widgets.h"

// The widget arrives already created as a child of the form's widget, so from here two parents
// know it: Qt's and this object.
TControl::TControl(TForm* form, QWidget* widget) : TComponent(form), widget_(widget) {
    vcl::MarkAsControl(widget_);
}

// Qt takes a deleted child out of its parent's list, so the form's widget will not delete it
// again.
TControl::~TControl() {
    delete widget_;
}

int TControl::Left() const {
    return widget_->x();
}
int TControl::Top() const {
    return widget_->y();
}
int TControl::Width() const {
    return widget_->width();
}
int TControl::Height() const {
    return widget_->height();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    widget_->setGeometry(left, top, width, height);
}

bool TControl::Enabled() const {
    return widget_->isEnabled();
}
void TControl::SetEnabled(bool enabled) {
    widget_->setEnabled(enabled);
}

// Qt resolves whatever was not set on the widget from its parent.
TFont TControl::Font() const {
    return vcl::ToTFont(widget_->font());
}
void TControl::SetFont(const TFont& font) {
    widget_->setFont(vcl::ToQFont(font));
}

void TControl::SetLabelledBy(const TLabel* label) {
    vcl::SetLabelledBy(widget_, vcl::WidgetOf(label));
}

// The number is stored first, so the form's update can already see it. The cast holds because the
// constructor accepts only a TForm as owner.
void TWinControl::SetTabOrder(int tabOrder) {
    tabOrder_ = tabOrder;
    static_cast<TForm*>(Owner())->UpdateTabOrder();
}
