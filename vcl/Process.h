#pragma once

// Ends the process at once with `exitCode`, from any thread: no window is closed, no thread
// is waited for and no destructor runs, so nothing a running thread still uses is released
// under it.
[[noreturn]] void ExitProcess(int exitCode);
