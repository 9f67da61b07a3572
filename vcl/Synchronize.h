// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace vcl {
// Runs `call` on the window's thread and waits until it has returned (see Synchronize).
void RunOnWindowThread(const std::function<void()>& call);
}  // namespace vcl

// Like Synchronize, but returns at once: the call runs on the window's thread later, in
// order with the other calls that this thread posts or synchronizes (a Synchronize after it
// runs after it). For a result the caller need not wait for, such as a picture read on a
// thread of its own. An Exception the call raises is shown by the standard exception display,
// as an event's is. On the window's thread itself the call simply runs. Raises Exception,
// without posting the call, when there is no initialised application; a call posted before
// the application ended is dropped unrun.
void Queue(std::function<void()> call);

// The bridge from a worker thread to the window: runs `call` on the window's thread, waits
// until it is done and returns its result. Every read or change of a form or control from a
// thread other than the window's goes through here (or through Queue), so such changes land in
// order, as if the window had made them.
//
// - On the window's thread itself the call simply runs.
// - The window's thread runs the call from its event loop, also while a modal message box is
//   up there; the caller waits meanwhile, so the window's thread must never wait for a thread
//   that may be inside Synchronize.
// - An exception thrown by `call` is rethrown to the caller.
// - Raises Exception, without running the call, when there is no initialised application or
//   it is destroyed before the call could run.
template <class Call>
std::invoke_result_t<Call&> Synchronize(Call call) {
    using Result = std::invoke_result_t<Call&>;
    if constexpr (std::is_void_v<Result>) {
        vcl::RunOnWindowThread(call);
    } else {
        std::optional<Result> result;
        vcl::RunOnWindowThread([&] { result.emplace(call()); });
        return std::move(*result);
    }
}
