// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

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

    vcltest::ThreeDrives drives;
    int driveReports = 0;
    std::unique_ptr<TMainWindow> window;
};
