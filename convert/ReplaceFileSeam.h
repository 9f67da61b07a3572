// SPDX-License-Identifier: MIT
#pragma once

#include "FileAt.h"

// The points between ReplaceFile's calls where the tests step in, to change the folder
// in between and see that the order of the calls keeps every guarantee. No program sets
// them.
enum class ReplaceStep {
    CreatingUnnamed,      // about to make the unnamed file; false: act as if there were none
    LinkingByDescriptor,  // false: link the unnamed file through /proc, as older kernels must
    Written,              // the bytes are in the temporary file, which has no name yet if unnamed
    LinkAttempted,        // the unnamed file was offered the target's name, which may be taken
};
using ReplaceStepHook = bool (*)(ReplaceStep step, const FileAt& target);
void SetReplaceStepHook(ReplaceStepHook hook);

// ReplaceFile's side: calls the hook set, if any; true where none is set.
bool ReplaceStepReached(ReplaceStep step, const FileAt& target);
