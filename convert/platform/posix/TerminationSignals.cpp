// SPDX-License-Identifier: MIT
#include "convert/platform/TerminationSignals.h"

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

// Installs one handler for the signals that ask a program to end, and lets the program then end by
// that signal's default action, so its parent sees the signal as the cause.
void CatchTerminationSignals(void (*handler)(int signal)) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        // A signal ignored from the start, as under nohup, stays ignored.
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

void EndByTerminationSignal(int signal) {
    ::signal(signal, SIG_DFL);
    // A signal is normally blocked while its handler runs; raised without unblocking, it would
    // only stay pending.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
}
