#include "vcl/Thread.h"

#include <system_error>
#include <thread>

std::optional<TThreadHandle> BeginThread(void (*routine)(void* argument), void* argument) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread([routine, argument, finished] {
            routine(argument);
            finished->store(true);
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    return TThreadHandle(std::move(finished));
}
