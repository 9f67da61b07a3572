// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Entry.h"
#include "support/TempDir.h"
#include "ui/CnvMain.h"
#include "vcl/Params.h"

namespace {

// The program's own application object only exists inside ApplicationEntry, so a routine run
// when it is made has its event loop look at the top-level windows every few milliseconds:
// each message box is printed to stderr and closed, and `mainWindowAction` runs on the main
// window once it is visible. The counts are printed when the process exits.
int boxesSeen = 0;
bool mainWindowShown = false;

void (*mainWindowAction)(QWidget*) = nullptr;

// Runs inside the application object's constructor (a pre-routine), so the watching timer
// exists before the message loop starts, without a thread guessing when that is.
void StartWatching() {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible()) {
                continue;
            }
            if (auto* box = qobject_cast<QMessageBox*>(widget)) {
                ++boxesSeen;
                std::fprintf(stderr, "box: caption=%s icon=%d text=%s\n",
                             box->windowTitle().toUtf8().constData(), static_cast<int>(box->icon()),
                             box->text().toUtf8().constData());
                box->buttons().front()->click();
            } else if (widget->windowTitle().endsWith(QStringLiteral("Ver1.00"))) {
                mainWindowShown = true;
                mainWindowAction(widget);
            }
        }
    });
    timer->start(10);
}

void WatchWindows(void (*action)(QWidget*)) {
    std::atexit([] {
        std::fprintf(stderr, "boxes seen: %d, main window shown: %s\n", boxesSeen,
                     mainWindowShown ? "yes" : "no");
    });
    mainWindowAction = action;
    qAddPreRoutine(StartWatching);
}

TEST(EntryDeathTest, ClosingTheMainWindowEndsTheProgramWithCodeZero) {
    moetest::TempDir folder;
    EXPECT_EXIT(
        {
            if (::chdir(folder.Path().c_str()) != 0) {
                std::_Exit(2);
            }
            WatchWindows([](QWidget* window) { window->close(); });
            std::exit(ApplicationEntry());
        },
        ::testing::ExitedWithCode(0), "boxes seen: 0, main window shown: yes");
}

// Ctrl+C in the terminal, the session's end or `kill`: the program ends as by its Exit button,
// with code 0, not killed where it stood.
TEST(EntryDeathTest, TerminationSignalsActAsTheExitButton) {
    moetest::TempDir folder;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        EXPECT_EXIT(
            {
                if (::chdir(folder.Path().c_str()) != 0) {
                    std::_Exit(2);
                }
                static int sent = 0;
                sent = signal;
                WatchWindows([](QWidget*) { ::raise(sent); });
                ApplicationEntry();
                std::_Exit(1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// The pickers start in the current folder; once it is gone the window cannot be made.
TEST(EntryDeathTest, AStartUpFailureShowsOneBoxWithTheTitleAndNoWindow) {
    moetest::TempDir folder;
    const std::filesystem::path gone = folder / "gone";
    std::filesystem::create_directory(gone);
    EXPECT_EXIT(
        {
            if (::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) {
                std::_Exit(2);
            }
            WatchWindows([](QWidget*) {});
            const int code = ApplicationEntry();
            std::fprintf(stderr, "MainWindow %s\n", MainWindow == nullptr ? "empty" : "set");
            std::exit(code);
        },
        ::testing::ExitedWithCode(0),
        "box: caption=ミナトリウム ビットマップコンバータ icon=3 "
        "text=起動したフォルダが見つかりません。\nMainWindow empty\n"
        "boxes seen: 1, main window shown: no");
}

// What the desktop sees of the window: its desktop entry, its icon and the title as its icon
// name; and the folder named on the command line is shown on both sides.
TEST(EntryDeathTest, TheWindowGoesWithItsDesktopEntryAndOpensTheFolderGiven) {
    moetest::TempDir folder;
    const std::string given = (folder / "given").string();
    std::filesystem::create_directory(given);
    EXPECT_EXIT(
        {
            if (::chdir(folder.Path().c_str()) != 0) {
                std::_Exit(2);
            }
            SetCommandLine((std::vector<std::string>{"bmpconv", given}));
            WatchWindows([](QWidget* window) {
                const QIcon icon = QApplication::windowIcon();
                std::fprintf(stderr, "desktop=%s icon-name=%s icon=%s,%s,%s folders=%s|%s\n",
                             QGuiApplication::desktopFileName().toUtf8().constData(),
                             window->windowIconText().toUtf8().constData(),
                             icon.availableSizes().contains(QSize(16, 16)) ? "16" : "-",
                             icon.availableSizes().contains(QSize(48, 48)) ? "48" : "-",
                             icon.availableSizes().contains(QSize(256, 256)) ? "256" : "-",
                             MainWindow->SrcLabel->Caption().c_str(),
                             MainWindow->DstLabel->Caption().c_str());
                window->close();
            });
            std::exit(ApplicationEntry());
        },
        ::testing::ExitedWithCode(0),
        "desktop=" BMPCONV_APP_ID
        " icon-name=ミナトリウム ビットマップコンバータ icon=16,48,256 "
        "folders=" +
            given + "\\|" + given + "\n(.|\n)*boxes seen: 0, main window shown: yes");
}

}  // namespace
