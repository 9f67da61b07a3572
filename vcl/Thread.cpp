// SPDX-License-Identifier: MIT
#include "vcl/Thread.h"

#include <atomic>
#include <functional>
#include <new>
#include <system_error>
#include <thread>

#include "vcl/internal/ThreadStart.h"

namespace {

// Starts detached threads through a replaceable starter: BeginThread hands its routine to the
// current one and turns a system_error or bad_alloc from it into false.
void SystemThread(std::function<void()> body) {
    std::thread(std::move(body)).detach();
}

std::atomic<vcl::ThreadStarter> starter = SystemThread;

}  // namespace

namespace vcl {

void SetThreadStarter(ThreadStarter replacement) {
    // Null restores SystemThread, so BeginThread always finds a starter to call.
    starter = replacement != nullptr ? replacement : SystemThread;
}

}  // namespace vcl

bool BeginThread(void (*routine)(void* argument), void* argument) {
    try {
        starter.load()([routine, argument] { routine(argument); });
        return true;
    } catch (const std::system_error&) {  // no thread to be had
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
