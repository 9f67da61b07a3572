// SPDX-License-Identifier: MIT
#include "convert/platform/ThreadExit.h"

#include <cxxabi.h>

void PrepareThreadExit() {
    // Registering a destructor (of nothing) makes the runtime's thread-exit key now, before
    // the emulated storage's own is made by the first thread_local: winpthreads then runs
    // the destructors before that storage is freed.
    __cxxabiv1::__cxa_thread_atexit([](void*) {}, nullptr, nullptr);
}
