// SPDX-License-Identifier: MIT
#pragma once

// The requests to end a program: on POSIX SIGINT, SIGTERM and SIGHUP (Ctrl+C in its terminal,
// `kill`, the session going away); on Windows the console's Ctrl+C (as SIGINT), Ctrl+Break
// (as SIGBREAK) and its closing, logoff or shutdown (as SIGTERM). From now on they call
// `handler`, which runs as a signal handler does (async-signal-safe work only; on Windows in a
// thread of its own); calls they interrupt are restarted. A signal ignored when the program
// started (nohup, a background job) stays ignored. A console that goes away ends the program
// once the handler has returned, so there the caller has until it ends itself (see
// EndByTerminationSignal) to clean up.
void CatchTerminationSignals(void (*handler)(int signal));

// Ends the process as `signal`, one of those, ends it unhandled, so that its parent sees the
// status it expects (on Windows the console's status for Ctrl+C, STATUS_CONTROL_C_EXIT).
// Returns only where the system would not end it.
void EndByTerminationSignal(int signal);
