// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <memory>

#include "support/Input.h"
#include "support/TestDrives.h"
#include "support/Widgets.h"
#include "vcl/Application.h"
#include "vcl/DriveComboBox.h"
#include "vcl/Form.h"

namespace {

using vcltest::PickDrive;

// Checks a drive combo box against a set of three drives: what it lists, where it starts and when
// it reports a change. The constructor sets the drives before it builds the form and the box,
// because the box takes its entries and its first choice from them. Reports append the drive then
// shown to changes, and the tests compare that list whole, so a surplus report fails as surely as
// a missing one.
class DriveComboBoxTest : public ::testing::Test {
  protected:
    DriveComboBoxTest() {
        // The start folder lies on the second drive, so a box that merely began at its first entry
        // would fail.
        vcltest::UseDrives({{"/", "sda1"}, {"/media/usb", "写真"}, {"/mnt/cd", "/dev/sr0"}},
                           "/media/usb/photos");
        form = std::make_unique<TForm>(Application);
        box = new TDriveComboBox(form.get());
        box->SetBounds(8, 64, 217, 18);
        box->OnChange = [this](TObject* sender) {
            EXPECT_EQ(sender, box);
            changes.push_back(box->Drive());
        };
    }

    std::unique_ptr<TForm> form;
    TDriveComboBox* box;
    std::vector<std::string> changes;
};

TEST_F(DriveComboBoxTest, ListsTheDrivesAndStartsOnTheStartFoldersDrive) {
    auto* combo = static_cast<QComboBox*>(vcltest::WidgetOf(box));
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0).toStdString(), "/ [sda1]");
    EXPECT_EQ(combo->itemText(1).toStdString(), "/media/usb [写真]");
    EXPECT_EQ(combo->itemText(2).toStdString(), "/mnt/cd [/dev/sr0]");
    EXPECT_EQ(box->Drive(), "/media/usb");
}

TEST_F(DriveComboBoxTest, ReportsOnceWhenFirstShownAndOnEveryPick) {
    QCoreApplication::processEvents();
    EXPECT_TRUE(changes.empty());  // not before the window comes up
    form->Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changes.empty(); }, 2000));
    vcltest::WidgetOf(form)->hide();
    form->Show();
    QCoreApplication::processEvents();  // a second report would have been posted by now
    EXPECT_EQ(changes, (std::vector<std::string>{"/media/usb"}));

    // Empties the record, so the three picks below are counted without the report from the first
    // showing.
    changes.clear();
    PickDrive(*box, "/mnt/cd");
    PickDrive(*box, "/mnt/cd");  // the drive already shown still reports
    PickDrive(*box, "/");
    EXPECT_EQ(changes, (std::vector<std::string>{"/mnt/cd", "/mnt/cd", "/"}));
}

}  // namespace
