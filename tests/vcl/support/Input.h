// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QListView>
#include <QUrl>
#include <string>

#include "vcl/Control.h"
#include "vcl/DriveComboBox.h"
#include "vcl/Form.h"

// The user's hands on the pickers: real mouse and key events sent to their widgets.
namespace vcltest {

QListView* ListOf(const TControl& control);

// The row whose shown text is `text`, or -1.
int RowOf(const TControl& list, const std::string& text);

void ClickRow(const TControl& list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void DoubleClickRow(const TControl& list, int row);
// Highlights `row` with a single click, then presses Enter on it.
void EnterRow(const TControl& list, int row);

// Opens the drive box's list and clicks the drive with this root, as a user picks one.
void PickDrive(const TDriveComboBox& box, const std::string& root);

// Drags `urls` over the form and drops them, as a file manager does; returns whether the form
// took the drop. The form's handler has run when this returns.
bool DropUrls(const TForm& form, const QList<QUrl>& urls);
// The same with local paths.
bool DropFiles(const TForm& form, const std::vector<std::string>& paths);

// The texts of the list's rows, top to bottom.
std::vector<std::string> RowTexts(const TControl& list);

}  // namespace vcltest
