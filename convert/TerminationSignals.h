// SPDX-License-Identifier: MIT
#pragma once

// SIGINT, SIGTERM and SIGHUP, the signals that ask a program to end (Ctrl+C in its terminal,
// `kill`, the session going away), from now on call `handler`, which runs as a signal handler
// does (async-signal-safe work only); calls they interrupt are restarted. A signal ignored when
// the program started (nohup, a background job) stays ignored.
void CatchTerminationSignals(void (*handler)(int signal));
