// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QItemSelection>
#include <QListView>
#include <QString>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "support/Input.h"
#include "support/TestDrives.h"
#include "vcl/Application.h"
#include "vcl/Exception.h"
#include "vcl/FileListBox.h"
#include "vcl/Form.h"

namespace {

namespace fs = std::filesystem;
using vcltest::ClickRow;
using vcltest::Touch;
using Names = std::vector<std::string>;

// Checks a file list box that shows the "*.moe" files of a folder: which names it lists and in
// what order, how the selection follows clicks and keys, and when a change of folder or drive
// reads the disk again. The fixture shows the list in the start folder of its test drives, which
// holds a.moe, b.moe and c.moe. Tests then act through SetDirectory, SetDrive or simulated input
// and read the outcome back through Items and SelectedRows.
class FileListBoxTest : public ::testing::Test {
  protected:
    FileListBoxTest() {
        form = std::make_unique<TForm>(Application);
        list = new TFileListBox(form.get(), "*.moe");
        list->SetBounds(232, 64, 217, 337);
        list->SetItemHeight(12);
        list->SetMultiSelect(true);
        form->Show();
    }

    Names Items() const {
        Names names;
        for (int i = 0; i < list->ItemCount(); ++i) {
            names.push_back(list->Item(i));
        }
        return names;
    }
    // Asks row by row through Selected and holds SelCount against the result, so each call also
    // checks that the two ways of reading the selection agree.
    std::vector<int> SelectedRows() const {
        std::vector<int> rows;
        for (int i = 0; i < list->ItemCount(); ++i) {
            if (list->Selected(i)) {
                rows.push_back(i);
            }
        }
        EXPECT_EQ(list->SelCount(), static_cast<int>(rows.size()));
        return rows;
    }

    // Declared before form, so the test drives exist when the constructor body builds the list,
    // and outlive the form on the way out.
    vcltest::ThreeDrives drives;
    std::unique_ptr<TForm> form;
    TFileListBox* list;
};

TEST_F(FileListBoxTest, ListsMatchingPlainFilesSortedIgnoringCase) {
    const std::string folder = drives.start + "/sub1";
    // The mask ignores case but must match the whole name: "C.Moe" passes, while "x.moe.txt" goes
    // on past the mask and "moe" lacks the dot. The hidden file is left out although its ending
    // matches.
    for (const char* name : {"b.moe", "A.MOE", "C.Moe", "a2.moe", ".hidden.moe", "notes.txt",
                             "x.moe.txt", "moe", "a.b.moe", "ready-only.moe"}) {
        Touch(folder + "/" + name);
    }
    fs::permissions(folder + "/ready-only.moe", fs::perms::owner_read);
    fs::create_directory(folder + "/folder.moe");
    fs::create_symlink(folder + "/b.moe", folder + "/link.moe");
    // A link counts as what it points to: link.moe leads to a plain file and is listed, broken.moe
    // leads nowhere and is not.
    fs::create_symlink(folder + "/missing", folder + "/broken.moe");
    // A name that is not UTF-8 keeps its bytes, so that the path built from it opens the file.
    const std::string latin1 = "caf\xe9.moe";
    Touch(folder + "/" + latin1);

    list->SetDirectory(folder);
    EXPECT_EQ(list->Directory(), folder);
    // "a.b.moe" precedes "A.MOE" because "b" sorts before "m" once case is ignored, and "a2.moe"
    // follows both because "." sorts before "2".
    EXPECT_EQ(Items(), (Names{"a.b.moe", "A.MOE", "a2.moe", "b.moe", "C.Moe", latin1, "link.moe",
                              "ready-only.moe"}));
    QListView* widget = vcltest::ListOf(*list);
    EXPECT_EQ(widget->visualRect(widget->model()->index(0, 0)).height(), 12);
    // Rows outside the list, below or above, give an empty name or "not selected" instead of an
    // error.
    EXPECT_EQ(list->Item(-1), "");
    EXPECT_EQ(list->Item(list->ItemCount()), "");
    EXPECT_FALSE(list->Selected(list->ItemCount()));
}

// The order is QString's comparison ignoring case, then the bytes: letters that fold alike
// (the Kelvin sign and K, but not ß and SS), letters beyond the basic plane (surrogate pairs),
// "_" between upper and lower case, and bytes that are not UTF-8.
TEST_F(FileListBoxTest, OrderIsCaseFoldedUnicodeThenBytes) {
    const std::string folder = drives.start + "/sub2";
    // Triples whose middle name differs in case from the outer two, so that they sort apart
    // unless the case is folded.
    const Names names = {
        "_x.moe",  "a.moe",   "A.moe",  "[x.moe",      "Z.moe",   "ß.moe",        "SS.moe",
        "ss.moe",  "k.moe",   "K.moe",  "\u212Aa.moe", "kb.moe",  "\u212Ac.moe",  "Éa.moe",
        "éb.moe",  "Éc.moe",  "Σa.moe", "σb.moe",      "ςc.moe",  "Ａa.moe",      "ａb.moe",
        "Ａc.moe", "𐐀a.moe",  "𐐨b.moe", "𐐀c.moe",      "😀.moe",   "\xff\xfe.moe", "\uFFFD.moe",
        "aあ.moe", "Aア.moe", "10.moe", "9.moe",       "a b.moe", "a~.moe",
    };
    for (const std::string& name : names) {
        Touch(folder + "/" + name);
    }
    Names expected = names;
    // The byte comparison settles names that differ only in case: "SS.moe" and "ss.moe" compare
    // equal at first, then "S" (0x53) goes before "s" (0x73). Without it std::sort could leave
    // such a pair in either order.
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        const int order = QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    list->SetDirectory(folder);
    EXPECT_EQ(Items(), expected);
    EXPECT_EQ(vcltest::RowTexts(*list).size(), expected.size());
}

TEST_F(FileListBoxTest, ExtendedSelectionByClickShiftAndCtrl) {
    EXPECT_EQ(Items(), (Names{"a.moe", "b.moe", "c.moe"}));
    EXPECT_TRUE(SelectedRows().empty());
    ClickRow(*list, 0);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
    // Shift extends the selection from row 0, the row clicked last, to row 2. Ctrl then toggles
    // row 1 alone, and a plain click replaces the whole selection.
    ClickRow(*list, 2, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2}));
    ClickRow(*list, 1, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 2}));
    ClickRow(*list, 1);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
}

// The selection as the user leaves it, in shapes of many ranges, read after each change.
TEST_F(FileListBoxTest, SelectionOfAnyShapeIsReadAfterEachChange) {
    const std::string folder = drives.start + "/sub1";
    for (int i = 0; i < 9; ++i) {
        Touch(folder + "/f" + std::to_string(i) + ".moe");
    }
    list->SetDirectory(folder);
    ASSERT_EQ(list->ItemCount(), 9);
    QListView* widget = vcltest::ListOf(*list);

    ClickRow(*list, 0);
    for (int row = 2; row < 9; row += 2) {
        ClickRow(*list, row, Qt::ControlModifier);
    }
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 2, 4, 6, 8}));

    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);  // all, then some taken out
    EXPECT_EQ(list->SelCount(), 9);
    ClickRow(*list, 3, Qt::ControlModifier);
    ClickRow(*list, 7, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2, 4, 5, 6, 8}));

    ClickRow(*list, 6);  // a range drawn upwards, and one more range beside it
    ClickRow(*list, 2, Qt::ShiftModifier);
    ClickRow(*list, 8, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 3, 4, 5, 6, 8}));
    // Takes a row out of the middle of the range 2 to 6, which leaves 2 to 3 and 5 to 6 beside the
    // single row 8.
    ClickRow(*list, 4, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 3, 5, 6, 8}));

    // Ranges set from outside, overlapping, count each row once.
    QItemSelection overlapping;
    // Rows 0 to 3 and 2 to 4 share rows 2 and 3. Adding up the range lengths would give 4 + 3 = 7,
    // but SelCount has to say 5.
    overlapping.select(widget->model()->index(0, 0), widget->model()->index(3, 0));
    overlapping.select(widget->model()->index(2, 0), widget->model()->index(4, 0));
    widget->selectionModel()->select(overlapping, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2, 3, 4}));

    list->SetDirectory(drives.start);
    EXPECT_TRUE(SelectedRows().empty());
    EXPECT_FALSE(list->Selected(-1));
}

TEST_F(FileListBoxTest, SettingTheFolderItHoldsKeepsTheSelection) {
    ClickRow(*list, 1);
    Touch(drives.start + "/new.moe");  // not seen until the list reads again
    list->SetDirectory(drives.start);
    // This path leads back to the start folder once ".." is resolved, and the drive set next has
    // that same folder as its current one. Neither call may read again: new.moe stays unlisted and
    // row 1 stays selected.
    list->SetDirectory(drives.start + "/sub1/..");
    list->SetDrive(drives.aRoot);
    EXPECT_EQ(Items(), (Names{"a.moe", "b.moe", "c.moe"}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));

    // Going to another folder and back makes the list read again, which brings in new.moe and
    // drops the selection.
    list->SetDirectory(drives.start + "/sub2");
    EXPECT_TRUE(Items().empty());
    list->SetDirectory(drives.start);
    EXPECT_EQ(Items(), (Names{"a.moe", "b.moe", "c.moe", "new.moe"}));
    EXPECT_TRUE(SelectedRows().empty());
}

TEST_F(FileListBoxTest, AnotherDriveMovesToItsCurrentFolder) {
    ClickRow(*list, 0);
    list->SetDrive(drives.bRoot);
    EXPECT_EQ(list->Directory(), drives.bRoot);
    EXPECT_EQ(Items(), (Names{"b1.moe"}));
    EXPECT_TRUE(SelectedRows().empty());
    // The first drive still remembers the start folder, so returning to it does not land on its
    // root.
    list->SetDrive(drives.aRoot);
    EXPECT_EQ(list->Directory(), drives.start);
}

TEST_F(FileListBoxTest, AFolderThatCannotBeReadChangesNothing) {
    ClickRow(*list, 2);
    // One path does not exist and the other names a plain file; both must throw before the list
    // gives up its folder, items or selection.
    for (const std::string& folder : {drives.start + "/none", drives.start + "/a.moe"}) {
        EXPECT_THROW(list->SetDirectory(folder), Exception) << folder;
    }
    EXPECT_THROW(list->SetDrive(drives.goneRoot), Exception);
    EXPECT_EQ(list->Directory(), drives.start);
    EXPECT_EQ(Items(), (Names{"a.moe", "b.moe", "c.moe"}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{2}));
}

}  // namespace
