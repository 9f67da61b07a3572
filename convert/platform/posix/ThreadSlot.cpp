// SPDX-License-Identifier: MIT
#include "convert/platform/ThreadSlot.h"

#include <pthread.h>

namespace {

// Keeps one object per thread under a pthread key. When a thread ends, pthreads calls DeleteObject
// on its non-null value.
void DeleteObject(void* object) {
    delete static_cast<ThreadObject*>(object);
}

}  // namespace

ThreadSlot::ThreadSlot() noexcept {
    pthread_key_t key;
    made_ = pthread_key_create(&key, DeleteObject) == 0;
    // Zero can be a real key, so only made_ tells whether one exists.
    key_ = made_ ? key : 0;
}

ThreadObject* ThreadSlot::Get() const noexcept {
    return made_ ? static_cast<ThreadObject*>(pthread_getspecific(static_cast<pthread_key_t>(key_)))
                 : nullptr;
}

bool ThreadSlot::Set(ThreadObject* object) const noexcept {
    return made_ && pthread_setspecific(static_cast<pthread_key_t>(key_), object) == 0;
}
