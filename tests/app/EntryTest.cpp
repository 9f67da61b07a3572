#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "app/Entry.h"
#include "support/TempDir.h"
#include "ui/CnvMain.h"

namespace {

// The program's own application object only exists inside ApplicationEntry, so a thread waits
// for it and then has its event loop look at the top-level windows every few milliseconds:
// each message box is printed to stderr and closed, and `mainWindowAction` runs on the main
// window once it is visible. The counts are printed when the process exits.
int boxesSeen = 0;
bool mainWindowShown = false;

void WatchWindows(void (*mainWindowAction)(QWidget*)) {
    std::atexit([] {
        std::fprintf(stderr, "boxes seen: %d, main window shown: %s\n", boxesSeen,
                     mainWindowShown ? "yes" : "no");
    });
    std::thread([mainWindowAction] {
        while (QCoreApplication::instance() == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [mainWindowAction] {
                auto* timer = new QTimer(QCoreApplication::instance());
                QObject::connect(timer, &QTimer::timeout, [mainWindowAction] {
                    for (QWidget* widget : QApplication::topLevelWidgets()) {
                        if (!widget->isVisible()) {
                            continue;
                        }
                        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
                            ++boxesSeen;
                            std::fprintf(stderr, "box: caption=%s icon=%d text=%s\n",
                                         box->windowTitle().toUtf8().constData(),
                                         static_cast<int>(box->icon()),
                                         box->text().toUtf8().constData());
                            box->buttons().front()->click();
                        } else if (widget->windowTitle().endsWith(QStringLiteral("Ver1.00"))) {
                            mainWindowShown = true;
                            mainWindowAction(widget);
                        }
                    }
                });
                timer->start(10);
            },
            Qt::QueuedConnection);
    }).detach();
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

}  // namespace
