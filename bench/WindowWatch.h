// SPDX-License-Identifier: MIT
#pragma once

#include <QMessageBox>
#include <functional>

// The window's thread is free for its events while a precise 1 ms tick keeps its beat.
struct Watched {
    bool done = false;          // `done` came true within the patience
    double untilDoneMs = 0;     // from `start` until the tick first saw `done`
    double longestStallMs = 0;  // the longest gap between two ticks, less the tick
};

// Runs `start` on the window's thread, then its event loop until `done()` holds (looked at on
// every tick) or `patienceMs` have passed, timing the gaps between ticks all along.
Watched WatchWindowThread(const std::function<void()>& start, const std::function<bool()>& done,
                          int patienceMs);

// The message box on the screen, if one is.
QMessageBox* VisibleBox();
