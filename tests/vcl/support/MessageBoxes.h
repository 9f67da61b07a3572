// SPDX-License-Identifier: MIT
#pragma once

#include <QMessageBox>
#include <functional>
#include <string>
#include <vector>

namespace vcltest {

// What a message box showed.
struct SeenBox {
    std::string text;  // line breaks as "\n"
    std::string caption;
    QMessageBox::Icon icon;
    int buttons;  // how many
    bool ok;      // whether that is one OK button
    Qt::WindowModality modality;
    Qt::WindowFlags flags;
    bool buttonIcons;  // whether any button shows an icon
};

// Runs `action` and closes, with its first button, every message box that comes up meanwhile
// (also while the action waits inside a box's own loop); returns what they showed, in order.
std::vector<SeenBox> CloseBoxesDuring(const std::function<void()>& action);

}  // namespace vcltest
