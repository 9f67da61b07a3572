#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "support/TestDrives.h"
#include "ui/CnvMain.h"
#include "vcl/Application.h"

// The main window on the tests' three drives (see vcltest::ThreeDrives), shown and active, with
// the drive boxes' first reports handled.
class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest() {
        window = std::make_unique<TMainWindow>(Application);
        window->Show();
        QApplication::setActiveWindow(window->Widget());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window->Widget()));
        QTest::qWait(20);
    }

    vcltest::ThreeDrives drives;
    std::unique_ptr<TMainWindow> window;
};
