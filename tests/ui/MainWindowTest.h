#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "support/TestDrives.h"
#include "support/Widgets.h"
#include "ui/CnvMain.h"
#include "vcl/Application.h"

// The main window on the tests' three drives (see vcltest::ThreeDrives), shown and active, with
// the drive boxes' first reports handled.
class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest() {
        window = std::make_unique<TMainWindow>(Application);
        window->Show();
        QApplication::setActiveWindow(vcltest::WidgetOf(window));
        EXPECT_TRUE(QTest::qWaitForWindowActive(vcltest::WidgetOf(window)));
        QTest::qWait(20);
    }

    vcltest::ThreeDrives drives;
    std::unique_ptr<TMainWindow> window;
};
