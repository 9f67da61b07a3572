// SPDX-License-Identifier: MIT
#include "Interruption.h"

#include "convert/platform/TerminationSignals.h"

namespace {

// Records the first termination signal in lock-free atomics that the batch can poll, then lets the
// program end by that same signal.
std::atomic<bool> requested = false;
std::atomic<int> first = 0;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "set from a signal handler");

extern "C" void OnInterruption(int signal) {
    int none = 0;
    // Succeeds only while `first` is 0, so a SIGTERM after a SIGINT leaves SIGINT recorded.
    first.compare_exchange_strong(none, signal);
    requested = true;
}

}  // namespace

void CatchInterruptions() {
    CatchTerminationSignals(OnInterruption);
}

const std::atomic<bool>& InterruptionRequested() {
    return requested;
}

void EndIfInterrupted() {
    const int signal = first;
    if (signal == 0) {
        return;
    }
    EndByTerminationSignal(signal);
}
