// SPDX-License-Identifier: MIT
#include "Interruption.h"

#include <signal.h>

namespace {

std::atomic<bool> requested = false;
std::atomic<int> first = 0;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "set from a signal handler");

extern "C" void OnInterruption(int signal) {
    int none = 0;
    first.compare_exchange_strong(none, signal);
    requested = true;
}

}  // namespace

void CatchInterruptions() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = OnInterruption;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

const std::atomic<bool>& InterruptionRequested() {
    return requested;
}

void EndIfInterrupted() {
    const int signal = first;
    if (signal == 0) {
        return;
    }
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
}
