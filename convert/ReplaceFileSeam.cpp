// SPDX-License-Identifier: MIT
#include "convert/ReplaceFileSeam.h"

#include <atomic>

namespace {

std::atomic<ReplaceStepHook> stepHook{nullptr};

}  // namespace

// Null removes the hook; the relaxed store publishes the pointer alone.
void SetReplaceStepHook(ReplaceStepHook hook) {
    stepHook.store(hook, std::memory_order_relaxed);
}

// Loaded once, so the pointer checked for null is the one called.
bool ReplaceStepReached(ReplaceStep step, const FileAt& target) {
    const ReplaceStepHook hook = stepHook.load(std::memory_order_relaxed);
    return hook == nullptr || hook(step, target);
}
