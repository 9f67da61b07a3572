// SPDX-License-Identifier: MIT
#pragma once

#include "vcl/Component.h"
#include "vcl/Font.h"

class QWidget;
class TForm;
class TLabel;

namespace vcl {
struct WidgetAccess;
}

// A control on a form: owned by the form and drawn in its client area. Geometry is in the
// form's client coordinates, in pixels.
class TControl : public TComponent {
  public:
    ~TControl() override;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int left, int top, int width, int height);

    // A disabled control takes no input and is drawn greyed.
    bool Enabled() const;
    void SetEnabled(bool enabled);

    // The form's font unless the control was given one of its own.
    TFont Font() const;
    void SetFont(const TFont& font);

    // For assistive technology (a screen reader): the control is named after `label`'s
    // caption and says that `label` labels it. One label may label several controls.
    void SetLabelledBy(const TLabel* label);

  protected:
    // Takes ownership of `widget`, which must be a child of the form's widget.
    TControl(TForm* form, QWidget* widget);

  private:
    friend struct vcl::WidgetAccess;  // the toolkit widget is the layer's own
    QWidget* widget_;
};

// A control that can take the keyboard focus. TabOrder places it in the order in which Tab
// moves the focus through the form (lowest first); -1 leaves it out of that order.
class TWinControl : public TControl {
  public:
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int tabOrder);

  protected:
    using TControl::TControl;

  private:
    int tabOrder_ = -1;
};
