// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "vcl/Control.h"

// One line of plain text. With AutoSize on (the default) the label takes the size of its text
// whenever the text or the font changes, keeping Left and Top; with it off the label keeps its
// size and text beyond its width is cut off at its right edge.
class TLabel : public TControl {
  public:
    explicit TLabel(TForm* Owner);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

  private:
    void FitText();

    bool autoSize_ = true;
};
