// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QIcon>
#include <QListView>
#include <QTest>
#include <filesystem>
#include <memory>

#include "support/Input.h"
#include "support/MessageBoxes.h"
#include "support/TestApplication.h"
#include "support/TestDrives.h"
#include "vcl/Application.h"
#include "vcl/DirectoryListBox.h"
#include "vcl/Exception.h"
#include "vcl/Form.h"

namespace {

namespace fs = std::filesystem;
using vcltest::ClickRow;
using vcltest::DoubleClickRow;
using vcltest::EnterRow;
using vcltest::RowOf;
using vcltest::RowTexts;
using Names = std::vector<std::string>;

// Drives a TDirectoryListBox on a shown form over temporary folders and checks its rows, its
// current folder and its change reports. The fixture appends the new Directory to changes on every
// OnChange, so a test can compare the whole sequence of moves. Input goes through the row helpers,
// which act on the list as a user would, or through SetDrive.
class DirectoryListBoxTest : public ::testing::Test {
  protected:
    DirectoryListBoxTest() {
        form = std::make_unique<TForm>(Application);
        list = new TDirectoryListBox(form.get());
        list->SetBounds(8, 88, 217, 313);
        list->SetItemHeight(16);
        list->OnChange = [this](TObject*) { changes.push_back(list->Directory()); };
        form->Show();
    }

    // Declared before form, so the folders exist when the list is created and outlive it.
    vcltest::ThreeDrives drives;
    std::unique_ptr<TForm> form;
    TDirectoryListBox* list;
    Names changes;
};

TEST_F(DirectoryListBoxTest, ShowsThePathFromTheRootThenTheSubFolders) {
    // Sub-folders only, no hidden ones, sorted ignoring case.
    for (const char* name : {"Beta", "alpha", ".hidden", "Gamma"}) {
        // Made after the list was filled; entering sub1 below makes the list read them. A
        // case-sensitive sort would put "Beta" and "Gamma" before "alpha".
        fs::create_directories(drives.start + "/sub1/" + name);
    }
    vcltest::Touch(drives.start + "/sub1/file.moe");
    DoubleClickRow(*list, RowOf(*list, "sub1"));

    EXPECT_EQ(list->Directory(), drives.start + "/sub1");
    EXPECT_EQ(list->Drive(), drives.aRoot);
    EXPECT_EQ(RowTexts(*list), (Names{drives.aRoot, "start", "sub1", "alpha", "Beta", "Gamma"}));

    // The path's folders are open and indented a step a level; the current one is highlighted;
    // the sub-folders are closed, one step further in.
    QListView* widget = vcltest::ListOf(*list);
    const QAbstractItemModel* model = widget->model();
    const int rowHeight = widget->visualRect(model->index(0, 0)).height();
    EXPECT_EQ(rowHeight, 16);
    std::vector<int> indents;
    for (int row = 0; row < model->rowCount(); ++row) {
        indents.push_back(model->index(row, 0).data(Qt::UserRole + 1).toInt());
    }
    // Root, start and sub1 are levels 0, 1 and 2; the three sub-folders of sub1 share level 3.
    EXPECT_EQ(indents, (std::vector<int>{0, 1, 2, 3, 3, 3}));
    EXPECT_EQ(widget->currentIndex().row(), 2);
    EXPECT_TRUE(widget->selectionModel()->isSelected(model->index(2, 0)));
    // Rendered to images because QIcon has no equality operator; equal pictures mean the same open
    // or closed state.
    const auto icon = [model](int row) {
        return model->index(row, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    };
    EXPECT_FALSE(icon(0).isNull());
    EXPECT_EQ(icon(0), icon(2));
    EXPECT_NE(icon(2), icon(3));
    EXPECT_EQ(icon(3), icon(5));
}

TEST_F(DirectoryListBoxTest, DoubleClickOrEnterEntersASingleClickOnlyHighlights) {
    EXPECT_EQ(list->Directory(), drives.start);

    ClickRow(*list, RowOf(*list, "sub2"));
    EXPECT_EQ(list->Directory(), drives.start);
    EXPECT_EQ(vcltest::ListOf(*list)->currentIndex().row(), RowOf(*list, "sub2"));
    EXPECT_TRUE(changes.empty());

    DoubleClickRow(*list, RowOf(*list, "sub2"));
    EXPECT_EQ(list->Directory(), drives.start + "/sub2");

    EnterRow(*list, RowOf(*list, "start"));  // up the path
    EXPECT_EQ(list->Directory(), drives.start);

    EnterRow(*list, RowOf(*list, drives.aRoot));
    EXPECT_EQ(list->Directory(), drives.aRoot);

    // Entering the folder it is in is no change.
    DoubleClickRow(*list, RowOf(*list, drives.aRoot));
    // Three entries for four entering actions: the single click and the last double-click add
    // none.
    EXPECT_EQ(changes, (Names{drives.start + "/sub2", drives.start, drives.aRoot}));
}

TEST_F(DirectoryListBoxTest, SettingTheDriveMovesToThatDrivesCurrentFolder) {
    list->SetDrive(drives.aRoot);  // the drive it is on
    // A trailing slash still names the same drive, so this is no move either.
    list->SetDrive(drives.aRoot + "/");
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(list->Directory(), drives.start);

    list->SetDrive(drives.bRoot);
    EXPECT_EQ(list->Directory(), drives.bRoot);
    EXPECT_EQ(RowTexts(*list), (Names{drives.bRoot, "inner"}));
    // Gives the second drive a current folder other than its root, so that coming back to it can
    // tell a remembered folder from a reset.
    DoubleClickRow(*list, RowOf(*list, "inner"));

    // Each drive kept its folder.
    list->SetDrive(drives.aRoot);
    EXPECT_EQ(list->Directory(), drives.start);
    list->SetDrive(drives.bRoot);
    EXPECT_EQ(list->Directory(), drives.bRoot + "/inner");
    EXPECT_EQ(changes, (Names{drives.bRoot, drives.bRoot + "/inner", drives.start,
                              drives.bRoot + "/inner"}));
}

TEST_F(DirectoryListBoxTest, AFolderThatCannotBeEnteredChangesNothing) {
    const Names before = RowTexts(*list);
    // Caught by hand, not with EXPECT_THROW, so that the message can be searched for the path.
    try {
        list->SetDrive(drives.goneRoot);
        ADD_FAILURE() << "no Exception";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(drives.goneRoot), std::string::npos) << e.Message();
    }
    EXPECT_EQ(list->Directory(), drives.start);
    EXPECT_EQ(list->Drive(), drives.aRoot);
    EXPECT_EQ(RowTexts(*list), before);

    // A sub-folder gone since it was listed: the user's double-click shows the exception.
    fs::remove(drives.start + "/sub1");
    const std::vector<vcltest::SeenBox> boxes =
        vcltest::CloseBoxesDuring([&] { DoubleClickRow(*list, RowOf(*list, "sub1")); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(drives.start + "/sub1"), std::string::npos);
    EXPECT_EQ(boxes[0].caption, vcltest::kTitle);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(list->Directory(), drives.start);
    // The failed move does not reread the folder either: the row "sub1" is still listed although
    // the folder is gone.
    EXPECT_EQ(RowTexts(*list), before);
    EXPECT_TRUE(changes.empty());
}

// A start folder that cannot be read: the pickers show it, with nothing in it.
TEST(DirectoryListBoxStart, AStartFolderThatCannotBeReadShowsOnlyItsPath) {
    moetest::TempDir drive;
    // Never created on disk, so reading it fails from the start.
    const std::string start = (drive / "gone").string();
    vcltest::UseDrives({{drive.Path().string(), "D"}}, start);
    TForm form(Application);
    auto* list = new TDirectoryListBox(&form);
    EXPECT_EQ(list->Directory(), start);
    // The path rows come from the folder's name, so they appear even though no sub-folders can be
    // listed.
    EXPECT_EQ(RowTexts(*list), (Names{drive.Path().string(), "gone"}));
}

}  // namespace
