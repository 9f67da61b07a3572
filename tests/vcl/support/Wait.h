// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace vcltest {

// Runs the event loop until `done` holds or `ms` milliseconds have passed; returns `done`.
// Unlike QTest::qWaitFor it wakes for every event, so a worker's calls are served at once.
bool WaitFor(const std::function<bool()>& done, int ms = 10000);

}  // namespace vcltest
