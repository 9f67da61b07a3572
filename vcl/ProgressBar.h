// SPDX-License-Identifier: MIT
#pragma once

#include "vcl/Control.h"

// Shows Position within Min..Max as one continuous bar, without text. Position is always held
// inside the range: a value beyond it is held at the nearer end. Setting Min above Max (or Max
// below Min) moves the other end along.
class TProgressBar : public TWinControl {
  public:
    explicit TProgressBar(TForm* Owner);

    int Min() const;
    int Max() const;
    int Position() const;
    void SetMin(int min);
    void SetMax(int max);
    void SetPosition(int position);
};
