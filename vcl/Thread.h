// SPDX-License-Identifier: MIT
#pragma once

// The runtime library's thread start: runs routine(argument) on a new thread with the default
// stack size; the thread ends when the routine returns, and nothing waits for it. False, with
// nothing run, when the system cannot start a thread. An exception leaving the routine ends
// the process.
bool BeginThread(void (*routine)(void* argument), void* argument);
