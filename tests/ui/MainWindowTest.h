// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "support/MessageBoxes.h"
#include "support/TestDrives.h"
#include "support/Wait.h"
#include "support/Widgets.h"
#include "ui/CnvMain.h"
#include "vcl/Application.h"

// Counts the drive boxes' reports into `reports`, each still handled by the window.
inline void CountDriveReports(TMainWindow& window, int& reports) {
    for (TDriveComboBox* box : {window.SrcDrive, window.DstDrive}) {
        box->OnChange = [handler = box->OnChange, &reports](TObject* sender) {
            ++reports;
            handler(sender);
        };
    }
}

// The main window on the tests' three drives (see vcltest::ThreeDrives), shown and active, with
// the drive boxes' first reports handled.
class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest() {
        window = std::make_unique<TMainWindow>(Application);
        CountDriveReports(*window, driveReports);
        window->Show();
        QApplication::setActiveWindow(vcltest::WidgetOf(window));
        EXPECT_TRUE(QTest::qWaitForWindowActive(vcltest::WidgetOf(window)));
        EXPECT_TRUE(vcltest::WaitFor([this] { return driveReports == 2; }));
    }
    // A run still going on (a test that failed or ended during it) is stopped and waited for,
    // its messages closed: its worker uses the window until its end, and a window freed
    // under it would be read after its end. The program never frees the window during a run
    // (closing it or exiting ends the process).
    void TearDown() override {
        if (window == nullptr) {
            return;
        }
        window->ConvFlag = false;
        vcltest::CloseBoxesDuring([this] {
            while (
                !vcltest::WaitFor([this] { return window->ExecButton->Caption() == "変換開始"; })) {
            }
        });
    }

    vcltest::ThreeDrives drives;
    int driveReports = 0;
    std::unique_ptr<TMainWindow> window;
};
