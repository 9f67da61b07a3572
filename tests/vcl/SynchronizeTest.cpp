// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "support/MessageBoxes.h"
#include "support/Wait.h"
#include "vcl/Application.h"
#include "vcl/Exception.h"
#include "vcl/Synchronize.h"

namespace {

using vcltest::CloseBoxesDuring;

// The application object lives in the thread that created it, so its thread() identifies the
// window's thread whichever thread asks.
bool OnWindowThread() {
    return QThread::currentThread() == QApplication::instance()->thread();
}

TEST(Synchronize, CallsFromAWorkerRunOnTheWindowsThreadInOrder) {
    std::vector<int> order;
    std::atomic<int> offThread = 0;
    std::atomic<bool> done = false;
    int sum = 0;
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            Synchronize([&, i] {
                offThread += OnWindowThread() ? 0 : 1;
                // The vector needs no lock: the pushes all happen on the window's thread, and the
                // test reads it only after the join.
                order.push_back(i);
            });
        }
        // Shows that a return value travels back to the worker: 200 entries are in the vector by
        // now, so the result is 201.
        sum = Synchronize([&] { return static_cast<int>(order.size()) + 1; });
        done = true;
    });
    // The event loop has to run before the join. Joining first would block the window's thread
    // while the worker waits for that same thread to serve its call.
    EXPECT_TRUE(vcltest::WaitFor([&] { return done.load(); }));
    worker.join();
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(order[static_cast<size_t>(i)], i);
    }
    EXPECT_EQ(offThread, 0);
    EXPECT_EQ(sum, 201);
}

// Queued calls return at once, yet run on the window's thread in the order they were made,
// interleaved with waiting ones; what a queued call raises is shown as an event's is.
TEST(Queue, CallsRunLaterInOrderWithSynchronizedOnes) {
    std::vector<int> order;
    std::atomic<int> offThread = 0;
    std::atomic<bool> done = false;
    std::vector<int> seenBySynchronize;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            Queue([&, i] {
                offThread += OnWindowThread() ? 0 : 1;
                order.push_back(i);
            });
            if (i == 49) {
                seenBySynchronize = Synchronize([&] { return order; });
            }
        }
        Queue([] { throw Exception("窓の側で失敗"); });
        Queue([&] { done = true; });
    });
    const std::vector<vcltest::SeenBox> boxes =
        CloseBoxesDuring([&] { EXPECT_TRUE(vcltest::WaitFor([&] { return done.load(); })); });
    worker.join();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(order[static_cast<size_t>(i)], i);
    }
    EXPECT_EQ(seenBySynchronize.size(), 50u);  // every call queued before it had run
    EXPECT_EQ(offThread, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "窓の側で失敗");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
}

TEST(Synchronize, OnTheWindowsThreadTheCallSimplyRuns) {
    // Waiting for its own thread to serve the call would never end, so here the function has to
    // run directly and give its value back.
    EXPECT_EQ(Synchronize([] { return OnWindowThread() ? 7 : 0; }), 7);
}

TEST(Synchronize, TheCallsExceptionReachesTheCaller) {
    std::string caught;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        try {
            // The throw happens on the window's thread but has to be caught on the worker's, with
            // its type and message intact.
            Synchronize([] { throw Exception("窓の側で失敗"); });
        } catch (const Exception& e) {
            caught = e.Message();
        }
        done = true;
    });
    EXPECT_TRUE(vcltest::WaitFor([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(caught, "窓の側で失敗");
}

// The window's thread sits in a modal box the whole time the worker makes its calls.
TEST(Synchronize, AModalBoxOnTheWindowsThreadDoesNotStopTheCalls) {
    std::atomic<bool> boxUp = false;
    std::atomic<int> calls = 0;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        // Holding the calls back until the watcher has seen the box makes all fifty fall inside
        // the modal loop.
        while (!boxUp) {
            std::this_thread::yield();
        }
        for (int i = 0; i < 50; ++i) {
            // Only a call that finds a modal widget up is counted, so a total of 50 proves that
            // none was put off until the box had closed.
            Synchronize([&] { calls += QApplication::activeModalWidget() != nullptr ? 1 : 0; });
        }
        done = true;
    });
    // Closes the box only once the worker is through (or gives up after 10 s).
    QTimer watcher;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        boxUp = box != nullptr;
        if (box != nullptr && (done || clock.elapsed() > 10000)) {
            box->close();
        }
    });
    watcher.start(5);
    // Blocks in the box's own loop, which has to drive both the watcher's timer and the worker's
    // calls.
    Application->MessageBox("作業中", "待機");
    watcher.stop();
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(calls, 50);
}

// The worker's box leaves the window working; only the worker waits for it.
TEST(MessageBoxFromAWorker, ShownWithoutBlockingTheWindowsWhileTheWorkerWaits) {
    std::atomic<bool> returned = false;
    std::vector<vcltest::SeenBox> boxes;
    std::thread worker([&] {
        Application->MessageBox("変換終了", "成功");
        returned = true;
    });
    // WaitFor runs the loop in which the closing timer fires; the click on the box is what lets
    // the worker's MessageBox return and set the flag.
    boxes =
        CloseBoxesDuring([&] { EXPECT_TRUE(vcltest::WaitFor([&] { return returned.load(); })); });
    worker.join();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "変換終了");
    EXPECT_EQ(boxes[0].caption, "成功");
    EXPECT_EQ(boxes[0].icon, QMessageBox::NoIcon);
    EXPECT_TRUE(boxes[0].ok);
    EXPECT_EQ(boxes[0].modality, Qt::NonModal);
}

TEST(MessageBoxFromAWorker, TheWorkerWaitsUntilTheBoxIsClosed) {
    std::atomic<bool> returned = false;
    std::thread worker([&] {
        Application->MessageBox("変換中止", "中止");
        returned = true;
    });
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* b = qobject_cast<QMessageBox*>(w); b != nullptr && b->isVisible()) {
                    box = b;
                }
            }
            return box != nullptr;
        },
        10000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Events keep running for these 100 ms, giving a MessageBox that failed to wait time to return
    // and set the flag.
    QTest::qWait(100);
    EXPECT_FALSE(returned);
    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(vcltest::WaitFor([&] { return returned.load(); }));
    worker.join();
}

// Deletes the application while a worker's calls, posted to the window's thread, wait there
// and are never run; then calls with no application at all. Exits 0 when the posted ones were
// dropped unrun (the waiting one failing with Exception rather than waiting for ever) and the
// later ones failed with Exception.
void CallsOutlivingTheApplication() {
    std::atomic<int> failed = 0;
    std::atomic<bool> posted = false, ran = false;
    std::thread worker([&] {
        Queue([&] { ran = true; });
        posted = true;
        try {
            Synchronize([&] { ran = true; });
        } catch (const Exception&) {
            ++failed;
        }
    });
    while (!posted) {
        std::this_thread::yield();
    }
    // The worker's Synchronize is posted now or soon; it fails either way.
    delete Application;
    worker.join();
    for (const auto& call : {std::function<void()>([] { Synchronize([] {}); }),
                             std::function<void()>([] { Queue([] {}); })}) {
        try {
            call();
        } catch (const Exception&) {
            ++failed;
        }
    }
    std::_Exit(failed == 3 && !ran ? 0 : 1);
}

TEST(SynchronizeDeathTest, CallsFailWhenThereIsNoApplicationToRunThem) {
    // The body runs in a child process, so the application shared by the other tests survives.
    EXPECT_EXIT(CallsOutlivingTheApplication(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
