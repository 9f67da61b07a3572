// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QListView>
#include <QTest>
#include <memory>

#include "support/Input.h"
#include "support/TestDrives.h"
#include "support/Widgets.h"
#include "vcl/Application.h"
#include "vcl/FileListBox.h"
#include "vcl/Form.h"

namespace {

using vcltest::DoubleClickRow;
using vcltest::EnterRow;

class InputEventsTest : public ::testing::Test {
  protected:
    InputEventsTest() {
        form = std::make_unique<TForm>(Application);
        list = new TFileListBox(form.get(), "*.moe");
        list->SetBounds(0, 0, 200, 200);
        list->SetMultiSelect(true);
        list->OnDblClick = [this](TObject* sender) {
            EXPECT_EQ(sender, list);
            opened.push_back(list->Item(list->ItemIndex()));
        };
        list->OnKeyDown = [this](TObject*, int& key) {
            keys.push_back(key);
            if (key == VK_RETURN) {
                opened.push_back(list->Item(list->ItemIndex()));
                key = 0;
            }
        };
        form->Show();
        QApplication::setActiveWindow(vcltest::WidgetOf(form));
        EXPECT_TRUE(QTest::qWaitForWindowActive(vcltest::WidgetOf(form)));
    }

    vcltest::ThreeDrives drives;
    std::unique_ptr<TForm> form;
    TFileListBox* list;
    std::vector<std::string> opened;
    std::vector<int> keys;
};

// The file list reports a double-click and Enter on an entry, which is then ItemIndex; clicks
// and other keys open nothing.
TEST_F(InputEventsTest, ListReportsDoubleClickAndEnter) {
    ASSERT_EQ(list->ItemCount(), 3);  // a.moe b.moe c.moe
    vcltest::ClickRow(*list, 0);
    EXPECT_TRUE(opened.empty());
    DoubleClickRow(*list, 1);
    EnterRow(*list, 2);
    QTest::keyClick(vcltest::ListOf(*list), Qt::Key_Up);  // not reported
    QTest::keyClick(vcltest::ListOf(*list), Qt::Key_X);
    EXPECT_EQ(opened, (std::vector<std::string>{"b.moe", "c.moe"}));
    EXPECT_EQ(keys, (std::vector<int>{VK_RETURN, 'X'}));
    EXPECT_EQ(list->ItemIndex(), 1);

    // Disabled, the list takes no selection but still reports a double-click.
    list->SetEnabled(false);
    DoubleClickRow(*list, 0);
    EXPECT_EQ(opened.back(), "a.moe");
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_TRUE(list->Selected(1));
}

// The form hears the keys its controls leave; one it takes goes no further.
TEST_F(InputEventsTest, FormHearsKeysItsControlsLeave) {
    std::vector<int> formKeys;
    form->OnKeyDown = [&](TObject* sender, int& key) {
        EXPECT_EQ(sender, form.get());
        formKeys.push_back(key);
    };
    QTest::keyClick(vcltest::ListOf(*list), Qt::Key_Escape);
    EXPECT_EQ(formKeys, std::vector<int>{VK_ESCAPE});
    EXPECT_EQ(keys, std::vector<int>{VK_ESCAPE});
    EnterRow(*list, 0);  // taken by the list's handler
    EXPECT_EQ(formKeys, std::vector<int>{VK_ESCAPE});
}

}  // namespace
