// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "vcl/Control.h"

// A push button. OnClick fires for a click of the mouse, and for Space or Enter while the
// button has the focus.
class TButton : public TWinControl {
  public:
    explicit TButton(TForm* Owner);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    TNotifyEvent OnClick;
};
