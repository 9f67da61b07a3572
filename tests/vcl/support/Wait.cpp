// SPDX-License-Identifier: MIT
#include "support/Wait.h"

#include <QEventLoop>
#include <QTimer>

namespace vcltest {

// Asks `done` at once, then from a 1 ms timer inside a nested event loop, which a single-shot
// timer ends after `ms`.
bool WaitFor(const std::function<bool()>& done, int ms) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(1);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    // Asked again, since the time limit may have ended the loop.
    return done();
}

}  // namespace vcltest
