// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: how BeginThread gets its threads, so that tests can make a start fail
// as a system out of threads does, without touching any other thread of the process.

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

#include <functional>

namespace vcl {

// Runs `body` on a new thread that nothing waits for; raises std::system_error (or
// std::bad_alloc) when there is no thread to be had.
using ThreadStarter = void (*)(std::function<void()> body);

// BeginThread uses `starter` from now on; nullptr restores the system's.
void SetThreadStarter(ThreadStarter starter);

}  // namespace vcl
