// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <memory>
#include <optional>

// What BeginThread hands back: tells whether the thread's routine has returned. Nothing ever
// waits for the thread; dropping the handle leaves it running.
class TThreadHandle {
  public:
    bool Finished() const { return finished_->load(); }

  private:
    friend std::optional<TThreadHandle> BeginThread(void (*)(void*), void*);
    explicit TThreadHandle(std::shared_ptr<std::atomic<bool>> finished)
        : finished_(std::move(finished)) {}

    std::shared_ptr<std::atomic<bool>> finished_;
};

// The runtime library's thread start: runs routine(argument) on a new thread with the default
// stack size; the thread ends when the routine returns. Returns nothing, and runs nothing,
// when the system cannot start a thread. An exception leaving the routine ends the process.
std::optional<TThreadHandle> BeginThread(void (*routine)(void* argument), void* argument);
