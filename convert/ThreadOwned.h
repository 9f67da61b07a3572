// SPDX-License-Identifier: MIT
#pragma once

#include <new>

#include "convert/platform/ThreadSlot.h"

// A T for each thread that asks, made (default-initialised) on its first Get and kept for
// its later ones, deleted when the thread ends: what a thread_local T would be, where T has
// a destructor (platform/ThreadSlot.h says why not). Each one is its own; keep it in a
// function-local static.
template <typename T>
class ThreadOwned {
  public:
    // The calling thread's T; null when it cannot be made.
    T* Get() noexcept {
        if (ThreadObject* own = slot_.Get()) {
            return &static_cast<Holder*>(own)->value;
        }
        Holder* made = new (std::nothrow) Holder;
        if (made == nullptr || !slot_.Set(made)) {
            delete made;
            return nullptr;
        }
        return &made->value;
    }

  private:
    struct Holder : ThreadObject {
        T value;
    };
    ThreadSlot slot_;
};
