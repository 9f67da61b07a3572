// SPDX-License-Identifier: MIT
#include "vcl/internal/Dispatch.h"

#include "vcl/Application.h"
#include "vcl/Exception.h"

namespace vcl {

// Runs the action; an Exception is shown through Application, or dropped when there is none, and
// other exceptions pass through.
void Dispatch(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        if (Application != nullptr) {
            Application->ShowException(e);
        }
    }
}

}  // namespace vcl
