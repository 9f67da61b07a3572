#pragma once

#include "BatchPlan.h"
#include "StatusLine.h"

// Converts every entry of `plan` with up to `threads` threads and reports the failures
// through `status` in command-line order, however the threads finish. True when every
// file was written.
bool RunBatch(const BatchPlan& plan, unsigned threads, StatusLine& status);
