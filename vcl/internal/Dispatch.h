// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: how an event from the user or the window system reaches its handler.

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

#include <functional>

#include "vcl/Component.h"

namespace vcl {

// Runs `action` for one event from the user or the window system. An Exception it raises is
// shown by the standard exception display, and the event loop goes on. Events that a handler
// causes by setting a property call their handlers directly instead, so that their exceptions
// reach that handler first.
void Dispatch(const std::function<void()>& action);

// Calls `handler`, if there is one, with `sender`.
inline void Fire(const TNotifyEvent& handler, TObject* sender) {
    if (handler) {
        handler(sender);
    }
}

}  // namespace vcl
