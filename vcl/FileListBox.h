// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vcl/Control.h"
#include "vcl/Keys.h"

class QObject;

namespace vcl {
class ItemDelegate;
class NameModel;
}  // namespace vcl

// The file picker: the plain files of one folder whose names match Mask, letter case ignored,
// without folders and hidden files (names beginning with "."), sorted by name ignoring case.
// With MultiSelect on, the user selects any number of entries: click, Shift+click for a range,
// Ctrl+click to add or remove one. Starts in the folder the process started in, listing the
// files that match `mask`; a form's layout gives its mask here, so the folder is read once.
class TFileListBox : public TWinControl {
  public:
    explicit TFileListBox(TForm* Owner, const std::string& mask = "*");
    ~TFileListBox() override;

    // The folder listed: a full path, ending in "/" only at "/". Setting another folder
    // re-reads the list and leaves nothing selected; setting the folder it holds does nothing
    // and keeps the selection. A folder that cannot be read raises Exception and changes
    // nothing.
    const std::string& Directory() const { return directory_; }
    void SetDirectory(const std::string& folder);

    // Setting the drive of its folder does nothing; another drive moves the list to that
    // drive's current folder (vcl/Drives.h), as SetDirectory does.
    void SetDrive(const std::string& root);

    // A pattern of "*" (any run of characters) and "?" (one character), given as the list is
    // made.
    const std::string& Mask() const { return mask_; }

    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool multiSelect);

    int ItemHeight() const;
    void SetItemHeight(int height);

    // The entries: each one's text is the file's name as the file system gives it, without the
    // folder. Asked for an index outside 0..ItemCount()-1, Item gives "" and Selected false.
    // Reading every entry's Selected costs time linear in the entries, whatever the selection.
    int ItemCount() const;
    std::string Item(int index) const;
    bool Selected(int index) const;
    // Selects or deselects one entry; an index outside the entries is ignored.
    void SetSelected(int index, bool selected);
    // Leaves nothing selected.
    void ClearSelection();
    int SelCount() const;
    // The entry with the focus rectangle (the one last clicked or moved to), or -1.
    int ItemIndex() const;

    // A double-click of the left button on an entry, which is then ItemIndex. A look at an
    // entry changes nothing in the list, so it is reported while the list is disabled too.
    TNotifyEvent OnDblClick;
    // A key pressed while the list has the focus.
    TKeyEvent OnKeyDown;

  private:
    // Makes `folder` the one listed, with the names at `rows` (places in `names`, sorted) as
    // its entries, or all of them.
    void Fill(const std::string& folder, std::shared_ptr<const std::vector<std::string>> names,
              std::optional<std::vector<std::uint32_t>> rows = std::nullopt);
    // The selection by row, read from the list once after each change of it.
    const std::vector<bool>& SelectedRows() const;

    std::string directory_;
    std::string mask_;
    bool multiSelect_ = false;
    vcl::ItemDelegate* delegate_;
    vcl::NameModel* names_;  // the rows' names, as the file system gives them
    mutable std::vector<bool> selectedRows_;
    mutable int selCount_ = 0;
    mutable bool selectionRead_ = false;
    // Receives the list's changes for as long as this control exists (not its widget).
    std::unique_ptr<QObject> watch_;
};
