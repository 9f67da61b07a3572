// SPDX-License-Identifier: MIT
#pragma once

// Ends the process at once with `exitCode`, from any thread: no window is closed, no thread
// is waited for and no destructor runs, so nothing a running thread still uses is released
// under it.
[[noreturn]] void ExitProcess(int exitCode);

#include <functional>

// Runs `handler` on the window's thread, as an event of its own, whenever the process gets a
// signal whose handler is TerminationSignalHandler: SIGINT, SIGTERM and SIGHUP (Ctrl+C in its
// terminal, the session ending, `kill`) once they are caught with it
// (convert/platform/TerminationSignals.h), instead of the process dying wherever it was. Call once
// the application object is initialised.
void OnTerminationSignal(std::function<void()> handler);
// The signal handler that carries a signal to OnTerminationSignal's handler; it only wakes the
// window's thread.
extern "C" void TerminationSignalHandler(int signal);
