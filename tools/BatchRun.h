// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

#include "BatchInput.h"
#include "BatchPlan.h"
#include "BatchReport.h"
#include "FileConversion.h"

// Converts every input of `inputs` with `conversion` as `planner` decides, with up to
// `threads` threads, and reports through `report` in the batch's order, however the
// threads finish. Inputs
// are read only a little ahead of the conversions, so memory stays the same however many
// files there are. Files that share an output are converted one after another in the
// batch's order, so the later one always wins. Once `stop` is set no further input is
// read and no further file started, and the files under way are given up, leaving nothing
// behind. True when nothing failed and nothing was given up.
bool RunBatch(InputStream& inputs, BatchPlanner& planner, const FileConversion& conversion,
              unsigned threads, BatchReport& report, const std::atomic<bool>& stop);
