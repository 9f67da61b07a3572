// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "vcl/Control.h"

namespace vcl {
class ItemDelegate;
}

// The folder picker. Shows the current folder as the path from its drive's root down (open
// folder icons, indented a step per level), then the current folder's sub-folders (closed
// folder icons), hidden ones left out, sorted by name ignoring case. A double-click, or Enter,
// on an item enters that folder; a single click only highlights it. Starts in the folder the
// process started in.
//
// OnChange fires after every change of the current folder, whether the user or a setting of
// Drive made it, and at no other time. Entering a folder that cannot be read raises
// Exception and changes nothing; the event dispatch shows it when the user tried.
class TDirectoryListBox : public TWinControl {
  public:
    explicit TDirectoryListBox(TForm* Owner);
    ~TDirectoryListBox() override;

    // The current folder: a full path, ending in "/" only at "/".
    const std::string& Directory() const { return directory_; }
    // Enters `folder` (a full path) as a double-click would: OnChange fires when it differs
    // from the current one. Raises Exception and changes nothing when it cannot be read.
    void SetDirectory(const std::string& folder) { Enter(folder); }

    // The root of the current folder's drive (vcl/Drives.h). Setting the drive it is on
    // does nothing; another drive moves the list to that drive's current folder.
    std::string Drive() const;
    void SetDrive(const std::string& root);

    int ItemHeight() const;
    void SetItemHeight(int height);

    TNotifyEvent OnChange;

  private:
    // Reads `folder` and makes it current; raises Exception when it cannot be read.
    void Enter(const std::string& folder);
    // Makes `folder` current: the path down to it, then `subFolders` (sorted).
    void Fill(const std::string& folder, const std::vector<std::string>& subFolders);

    std::string directory_;
    vcl::ItemDelegate* delegate_;
};
