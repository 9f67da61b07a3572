// SPDX-License-Identifier: MIT
#include "support/Input.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

namespace vcltest {

// Drives the list, drive box and form widgets with Qt test events and reads back the texts of list
// rows. The row helpers find their widget through ListOf, and the clicks take their position from
// RowCentre, which scrolls the row into view first. Drops are sent straight to the form's widget
// as an enter event and then a drop event. A control that is no list fails the test here and gives
// nullptr, which the callers use unchecked.
QListView* ListOf(const TControl& control) {
    auto* list = qobject_cast<QListView*>(WidgetOf(&control));
    EXPECT_NE(list, nullptr) << control.Name() << " is not a list";
    return list;
}

int RowOf(const TControl& list, const std::string& text) {
    // The first match wins: with rows "a", "b", "b", asking for "b" gives 1.
    const std::vector<std::string> texts = RowTexts(list);
    for (size_t row = 0; row < texts.size(); ++row) {
        if (texts[row] == text) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

namespace {
// The middle of the row's visible part: a long row reaches beyond the list's right edge.
QPoint RowCentre(QListView* list, int row) {
    const QModelIndex index = list->model()->index(row, 0);
    // A row outside the model, such as the -1 RowOf gives for a missing text, is reported here.
    if (!index.isValid()) {
        ADD_FAILURE() << "no row " << row;
        return {};
    }
    // Scrolling comes first because visualRect depends on the current scroll position. In a
    // viewport 200 wide, a row 500 wide starting at 0 is clicked at x = 99; its own centre, 249,
    // would miss the viewport.
    list->scrollTo(index);
    const QRect rect = list->visualRect(index) & list->viewport()->rect();
    return rect.center();
}
}  // namespace

void ClickRow(const TControl& list, int row, Qt::KeyboardModifiers modifiers) {
    QListView* widget = ListOf(list);
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, modifiers, RowCentre(widget, row));
}

void DoubleClickRow(const TControl& list, int row) {
    QListView* widget = ListOf(list);
    const QPoint at = RowCentre(widget, row);
    // A double-click as the window system delivers one: a click, then a press that is a
    // double-click, then the release.
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void EnterRow(const TControl& list, int row) {
    ClickRow(list, row);
    // The key goes to the list itself, whereas mouse events go to its viewport. The click before
    // it has made the row current.
    QTest::keyClick(ListOf(list), Qt::Key_Return);
}

void PickDrive(const TDriveComboBox& box, const std::string& root) {
    auto* combo = qobject_cast<QComboBox*>(WidgetOf(&box));
    ASSERT_NE(combo, nullptr);
    // The drive is looked up by the root kept as item data, not by its shown text; findData gives
    // -1 when there is none.
    const int index = combo->findData(QByteArray::fromStdString(root));
    ASSERT_GE(index, 0) << "no drive " << root;
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // The list opens in a window of its own, which must be on screen before a row's position can
    // be relied on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }, 2000));
}

std::vector<std::string> RowTexts(const TControl& list) {
    std::vector<std::string> texts;
    const QAbstractItemModel* model = ListOf(list)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        texts.push_back(model->index(row, 0).data().toString().toStdString());
    }
    return texts;
}

bool DropUrls(const TForm& form, const QList<QUrl>& urls) {
    QWidget* window = WidgetOf(&form);
    QMimeData data;
    data.setUrls(urls);
    // The point is centred, 4 pixels above the bottom edge: a 200 x 100 form gets 100, 96.
    const QPoint at(window->width() / 2, window->height() - 4);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Both events start out ignored, so an accepted one shows that the form took it.
    enter.ignore();
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(window, &drop);
    // The form answers the drop first and runs its handler after it.
    QCoreApplication::sendPostedEvents();
    return drop.isAccepted();
}

bool DropFiles(const TForm& form, const std::vector<std::string>& paths) {
    QList<QUrl> urls;
    for (const std::string& path : paths) {
        urls.push_back(QUrl::fromEncoded(
            "file://" + QByteArray::fromStdString(path).toPercentEncoding("/"), QUrl::StrictMode));
    }
    return DropUrls(form, urls);
}

}  // namespace vcltest
