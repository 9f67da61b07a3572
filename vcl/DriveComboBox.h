// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "vcl/Control.h"

// The drive picker: lists the drives (vcl/Drives.h) as their root and, in brackets, their
// label or device, and starts on the drive of the folder the process started in.
//
// OnChange fires when the user picks a drive, the one already shown included, and once just
// after the picker is first shown, as the window comes up.
class TDriveComboBox : public TWinControl {
  public:
    explicit TDriveComboBox(TForm* Owner);

    // The root of the drive shown; "" when there are no drives.
    std::string Drive() const;
    // Shows the drive with this root, if it is listed. OnChange does not fire.
    void SetDrive(const std::string& root);

    TNotifyEvent OnChange;
};
