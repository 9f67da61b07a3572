// SPDX-License-Identifier: MIT
#include "vcl/Thread.h"

#include <new>
#include <system_error>
#include <thread>

#include "vcl/internal/ThreadStart.h"

namespace {

void SystemThread(std::function<void()> body) {
    std::thread(std::move(body)).detach();
}

std::atomic<vcl::ThreadStarter> starter = SystemThread;

}  // namespace

namespace vcl {

void SetThreadStarter(ThreadStarter replacement) {
    starter = replacement != nullptr ? replacement : SystemThread;
}

}  // namespace vcl

std::optional<TThreadHandle> BeginThread(void (*routine)(void* argument), void* argument) {
    try {
        auto finished = std::make_shared<std::atomic<bool>>(false);
        starter.load()([routine, argument, finished] {
            routine(argument);
            finished->store(true);
        });
        return TThreadHandle(std::move(finished));
    } catch (const std::system_error&) {  // no thread to be had
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}
