// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

// SIGINT, SIGTERM and SIGHUP end a batch cleanly: they only set a flag, the batch starts no
// further file and gives up the ones under way, and the program then ends by the same
// signal, so the shell sees the status it expects. A signal ignored when the program
// started (nohup, a background job) stays ignored.
void CatchInterruptions();
// Set once one of those signals has come.
const std::atomic<bool>& InterruptionRequested();
// Ends the process by the signal that came, if one did; returns otherwise.
void EndIfInterrupted();
