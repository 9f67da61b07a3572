// SPDX-License-Identifier: MIT
#include "convert/TemporaryName.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>

std::string TemporaryName() {
    // Seeded without std::random_device, which may throw: the time, the thread, and where
    // this thread's generator lies, which differs from process to process.
    thread_local std::mt19937_64 random{0};
    thread_local const bool seeded = [] {
        random.seed(static_cast<std::uint64_t>(
                        std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    std::hash<std::thread::id>{}(std::this_thread::get_id()) ^
                    reinterpret_cast<std::uintptr_t>(&random));
        return true;
    }();
    static_cast<void>(seeded);
    char name[32];
    std::snprintf(name, sizeof name, ".bmpconv-%016llx.tmp",
                  static_cast<unsigned long long>(random()));
    return name;
}
