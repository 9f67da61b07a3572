// SPDX-License-Identifier: MIT
#include "support/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <algorithm>

namespace vcltest {

// Runs the action while a 5 ms timer looks for visible message boxes, records each one and clicks
// its first button. The timer fires only while events are processed, so the action must wait in an
// event loop, be it a modal box's own. Closing stops when the function returns.
std::vector<SeenBox> CloseBoxesDuring(const std::function<void()>& action) {
    std::vector<SeenBox> seen;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&seen] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible() || box->property("seen").toBool()) {
                continue;
            }
            // Marked before the click, so a box still visible at a later tick is not recorded
            // twice.
            box->setProperty("seen", true);
            const QList<QAbstractButton*> buttons = box->buttons();
            const bool icons = std::any_of(buttons.begin(), buttons.end(),
                                           [](QAbstractButton* b) { return !b->icon().isNull(); });
            seen.push_back(
                {box->text().toStdString(), box->windowTitle().toStdString(), box->icon(),
                 static_cast<int>(buttons.size()),
                 buttons.size() == 1 && box->standardButton(buttons[0]) == QMessageBox::Ok,
                 box->windowModality(), box->windowFlags(), icons});
            if (!buttons.empty()) {
                buttons[0]->click();
            }
        }
    });
    closer.start();
    action();
    return seen;
}

}  // namespace vcltest
