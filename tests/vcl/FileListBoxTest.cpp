#include <gtest/gtest.h>

#include <QListWidget>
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

class FileListBoxTest : public ::testing::Test {
  protected:
    FileListBoxTest() {
        form = std::make_unique<TForm>(Application);
        list = new TFileListBox(form.get());
        list->SetBounds(232, 64, 217, 337);
        list->SetItemHeight(12);
        list->SetMultiSelect(true);
        list->SetMask("*.moe");
        form->Show();
    }

    Names Items() const {
        Names names;
        for (int i = 0; i < list->ItemCount(); ++i) {
            names.push_back(list->Item(i));
        }
        return names;
    }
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

    vcltest::ThreeDrives drives;
    std::unique_ptr<TForm> form;
    TFileListBox* list;
};

TEST_F(FileListBoxTest, ListsMatchingPlainFilesSortedIgnoringCase) {
    const std::string folder = drives.start + "/sub1";
    for (const char* name : {"b.moe", "A.MOE", "C.Moe", "a2.moe", ".hidden.moe", "notes.txt",
                             "x.moe.txt", "moe", "a.b.moe", "ready-only.moe"}) {
        Touch(folder + "/" + name);
    }
    fs::permissions(folder + "/ready-only.moe", fs::perms::owner_read);
    fs::create_directory(folder + "/folder.moe");
    fs::create_symlink(folder + "/b.moe", folder + "/link.moe");
    fs::create_symlink(folder + "/missing", folder + "/broken.moe");
    // A name that is not UTF-8 keeps its bytes, so that the path built from it opens the file.
    const std::string latin1 = "caf\xe9.moe";
    Touch(folder + "/" + latin1);

    list->SetDirectory(folder);
    EXPECT_EQ(list->Directory(), folder);
    EXPECT_EQ(Items(), (Names{"a.b.moe", "A.MOE", "a2.moe", "b.moe", "C.Moe", latin1, "link.moe",
                              "ready-only.moe"}));
    EXPECT_EQ(vcltest::ListOf(*list)->visualItemRect(vcltest::ListOf(*list)->item(0)).height(), 12);
    EXPECT_EQ(list->Item(-1), "");
    EXPECT_EQ(list->Item(list->ItemCount()), "");
    EXPECT_FALSE(list->Selected(list->ItemCount()));
}

TEST_F(FileListBoxTest, ExtendedSelectionByClickShiftAndCtrl) {
    EXPECT_EQ(Items(), (Names{"a.moe", "b.moe", "c.moe"}));
    EXPECT_TRUE(SelectedRows().empty());
    ClickRow(*list, 0);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
    ClickRow(*list, 2, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2}));
    ClickRow(*list, 1, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 2}));
    ClickRow(*list, 1);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
}

TEST_F(FileListBoxTest, SettingTheFolderItHoldsKeepsTheSelection) {
    ClickRow(*list, 1);
    Touch(drives.start + "/new.moe");  // not seen until the list reads again
    list->SetDirectory(drives.start);
    list->SetDirectory(drives.start + "/sub1/..");
    list->SetDrive(drives.aRoot);
    EXPECT_EQ(Items(), (Names{"a.moe", "b.moe", "c.moe"}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));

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
    list->SetDrive(drives.aRoot);
    EXPECT_EQ(list->Directory(), drives.start);
}

TEST_F(FileListBoxTest, AFolderThatCannotBeReadChangesNothing) {
    ClickRow(*list, 2);
    for (const std::string& folder : {drives.start + "/none", drives.start + "/a.moe"}) {
        EXPECT_THROW(list->SetDirectory(folder), Exception) << folder;
    }
    EXPECT_THROW(list->SetDrive(drives.goneRoot), Exception);
    EXPECT_EQ(list->Directory(), drives.start);
    EXPECT_EQ(Items(), (Names{"a.moe", "b.moe", "c.moe"}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{2}));
}

TEST_F(FileListBoxTest, ANewMaskOnAFolderGoneListsNothing) {
    list->SetDirectory(drives.start + "/sub1");
    fs::remove(drives.start + "/sub1");
    list->SetMask("*");
    EXPECT_EQ(list->Directory(), drives.start + "/sub1");
    EXPECT_TRUE(Items().empty());
}

}  // namespace
