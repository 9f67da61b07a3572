// SPDX-License-Identifier: MIT
#pragma once

// Makes sure that a thread's thread_local objects (the conversion's canvas and buffers) are
// destroyed while their storage still exists, when the thread ends. Call first thing in main,
// before any thread starts. (With MinGW, thread_local storage is emulated, and its own
// thread-exit cleanup would run first and free it, unless the C++ runtime's list of
// thread_local destructors was set up before it; POSIX has nothing to do.)
void PrepareThreadExit();
