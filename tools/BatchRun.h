#pragma once

#include <atomic>

#include "BatchPlan.h"
#include "StatusLine.h"

// Converts every entry of `plan` with up to `threads` threads and reports the failures
// through `status` in command-line order, however the threads finish. Once `stop` is set
// no further file is started and the files under way are given up, leaving nothing
// behind. True when every file was written.
bool RunBatch(const BatchPlan& plan, unsigned threads, StatusLine& status,
              const std::atomic<bool>& stop);
