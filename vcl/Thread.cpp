#include "vcl/Thread.h"

#include <new>
#include <system_error>
#include <thread>

std::optional<TThreadHandle> BeginThread(void (*routine)(void* argument), void* argument) {
    try {
        auto finished = std::make_shared<std::atomic<bool>>(false);
        std::thread([routine, argument, finished] {
            routine(argument);
            finished->store(true);
        }).detach();
        return TThreadHandle(std::move(finished));
    } catch (const std::system_error&) {  // no thread to be had
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}
