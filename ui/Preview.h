// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "vcl/Form.h"
#include "vcl/Image.h"
#include "vcl/Label.h"

// A look at one MOE file in a small window of its own: the picture at 1:1, as its BMP file
// would hold it, with the file's name and the picture's size in the caption; or, for a file
// that gives no picture, the reason (as the run names it). Esc or the close box closes it.
// It reads the file on its own and touches nothing of a run.
class TPreviewWindow : public TForm {
  public:
    explicit TPreviewWindow(TComponent* Owner);

    TImage* Image = nullptr;
    TLabel* Heading = nullptr;  // above the reason: that there is no picture
    TLabel* Reason = nullptr;

    // Shows the file `name` of `folder`, in place of what the window showed before.
    void ShowFile(const std::string& folder, const std::string& name);

    void FormKeyDown(TObject* Sender, int& Key);
};
