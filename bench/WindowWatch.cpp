// SPDX-License-Identifier: MIT
#include "WindowWatch.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;
constexpr int kTickMs = 1;

}  // namespace

Watched WatchWindowThread(const std::function<void()>& start, const std::function<bool()>& done,
                          int patienceMs) {
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(kTickMs);
    Watched watched;
    // The first gap is measured from before start() runs, so whatever start() takes counts as a
    // stall: ticks arrive only once events are processed.
    Clock::time_point last;
    Clock::time_point seen;
    Clock::duration longest{};
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        // Taken before done() is asked, so the time done() itself needs falls into the next gap.
        longest = std::max(longest, now - last);
        last = now;
        if (!watched.done && done()) {
            watched.done = true;
            seen = now;
            loop.quit();
        }
    });
    // With the loop as its context, a timeout still pending on return is dropped along with the
    // loop.
    QTimer::singleShot(patienceMs, &loop, &QEventLoop::quit);
    const auto began = Clock::now();
    last = began;
    tick.start();
    start();
    loop.exec();
    tick.stop();
    // Meaningful only when `done` is set; after a timeout `seen` was never assigned.
    watched.untilDoneMs = Milliseconds(seen - began).count();
    // Ticks 17 ms apart give a stall of 16.
    watched.longestStallMs = Milliseconds(longest).count() - kTickMs;
    return watched;
}

QMessageBox* VisibleBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}
