// SPDX-License-Identifier: MIT
#include "vcl/Synchronize.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <future>
#include <memory>
#include <mutex>

#include "vcl/Exception.h"
#include "vcl/internal/Bridge.h"
#include "vcl/internal/Dispatch.h"

namespace vcl {
namespace {

// Guards `receiver` so that a call is never posted to a receiver being destroyed.
std::mutex bridgeMutex;
QObject* receiver = nullptr;

}  // namespace

void OpenBridge(QObject* target) {
    std::lock_guard lock(bridgeMutex);
    receiver = target;
}

void CloseBridge() {
    std::lock_guard lock(bridgeMutex);
    receiver = nullptr;
}

bool OnWindowThread() {
    std::lock_guard lock(bridgeMutex);
    return receiver != nullptr && QThread::currentThread() == receiver->thread();
}

namespace {

// Posts `call` to the window's thread; raises Exception when there is no application.
void Post(std::function<void()> call) {
    std::lock_guard lock(bridgeMutex);
    if (receiver == nullptr) {
        throw Exception("Synchronize: there is no application to run the call");
    }
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
}

// Posts `call` and gives what becomes of it. The posted functor holds the only promise: if Qt
// drops it unrun (its receiver is destroyed), the promise breaks and a wait on it ends.
std::future<void> PostAwaited(std::function<void()> call) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> result = done->get_future();
    Post([done = std::move(done), call = std::move(call)] {
        try {
            call();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    return result;
}

void WaitFor(std::future<void>& result) {
    try {
        result.get();
    } catch (const std::future_error& e) {
        if (e.code() != std::future_errc::broken_promise) {
            throw;
        }
        throw Exception("Synchronize: the application ended before the call could run");
    }
}

}  // namespace

void RunOnWindowThread(const std::function<void()>& call) {
    if (OnWindowThread()) {
        call();
        return;
    }
    // The caller waits, so the call can be borrowed rather than copied.
    std::future<void> result = PostAwaited([&call] { call(); });
    WaitFor(result);
}

}  // namespace vcl

void Queue(std::function<void()> call) {
    if (vcl::OnWindowThread()) {
        vcl::Dispatch(call);
        return;
    }
    vcl::Post([call = std::move(call)] { vcl::Dispatch(call); });
}
