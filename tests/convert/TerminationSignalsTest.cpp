// SPDX-License-Identifier: MIT
#include "convert/platform/TerminationSignals.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#endif

#include <atomic>
#include <initializer_list>
#include <map>

namespace {

#ifndef _WIN32
// Installs Catch through CatchTerminationSignals, reads the dispositions back and raises one
// signal to see the handler run. Atomic because a signal handler writes it.
std::atomic<int> caught = 0;

extern "C" void Catch(int signal) {
    caught = signal;
}

// With a null new action, sigaction only reports the current one and changes nothing.
struct sigaction Disposition(int signal) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return action;
}
#endif

// The three signals reach the handler, their calls restarted; one ignored at the start (as
// nohup leaves SIGHUP) stays ignored.
TEST(CatchTerminationSignals, CatchesTheThreeButLeavesAnIgnoredOneIgnored) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX signal dispositions; Windows has a console control handler, which wine, "
                    "with no console here, cannot be sent an event for";
#else
    // Dispositions belong to the whole process, so they are saved before SIGHUP is set to ignored.
    std::map<int, struct sigaction> before;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        before[signal] = Disposition(signal);
    }
    ::signal(SIGHUP, SIG_IGN);
    CatchTerminationSignals(Catch);
    for (const int signal : {SIGINT, SIGTERM}) {
        EXPECT_EQ(Disposition(signal).sa_handler, Catch) << signal;
        EXPECT_TRUE(Disposition(signal).sa_flags & SA_RESTART) << signal;
    }
    EXPECT_EQ(Disposition(SIGHUP).sa_handler, SIG_IGN);
    ::raise(SIGTERM);
    // raise returns only after the handler has run, so no wait is needed.
    EXPECT_EQ(caught, SIGTERM);
    // A failed EXPECT does not leave the test, so this restoring is still reached.
    for (const auto& [signal, action] : before) {
        ::sigaction(signal, &action, nullptr);
    }
#endif
}

}  // namespace
