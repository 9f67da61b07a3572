// SPDX-License-Identifier: MIT
#pragma once

// What a ThreadSlot holds: deleted when its thread ends.
struct ThreadObject {
    virtual ~ThreadObject() = default;
};

// One object for each thread, deleted by the system's own hook when that thread ends
// (a thread-specific key; fiber-local storage on Windows). It stands where a thread_local
// with a destructor would: MinGW-w64 frees its emulated thread-local storage before the
// destructors of the objects in it run, which then free freed memory as a thread ends.
// Kept in a function-local static: it has no destructor, so it outlives every thread.
class ThreadSlot {
  public:
    ThreadSlot() noexcept;
    ThreadSlot(const ThreadSlot&) = delete;
    ThreadSlot& operator=(const ThreadSlot&) = delete;

    // The calling thread's object; null before Set, or where the system had no slot left.
    ThreadObject* Get() const noexcept;
    // Gives the calling thread `object`; false where it could not, and the caller keeps it.
    bool Set(ThreadObject* object) const noexcept;

  private:
    unsigned long key_ = 0;
    bool made_ = false;
};
