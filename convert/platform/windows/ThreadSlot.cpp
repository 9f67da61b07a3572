// SPDX-License-Identifier: MIT
#include "convert/platform/ThreadSlot.h"

#include <windows.h>

namespace {

// Keeps one owned object per thread in a fiber-local slot whose callback deletes it when the
// thread exits; if no index could be allocated, Get gives null and Set false.
void WINAPI DeleteObject(void* object) {
    delete static_cast<ThreadObject*>(object);
}

}  // namespace

ThreadSlot::ThreadSlot() noexcept {
    const DWORD index = FlsAlloc(DeleteObject);
    made_ = index != FLS_OUT_OF_INDEXES;
    key_ = made_ ? index : 0;
}

ThreadObject* ThreadSlot::Get() const noexcept {
    return made_ ? static_cast<ThreadObject*>(FlsGetValue(key_)) : nullptr;
}

bool ThreadSlot::Set(ThreadObject* object) const noexcept {
    return made_ && FlsSetValue(key_, object) != 0;
}
