// SPDX-License-Identifier: MIT
#include "EachRange.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Indices a thread takes at a time, and so the fewest worth a thread of its own.
constexpr std::size_t kShare = 256;

}  // namespace

void ForEachRange(std::size_t count, unsigned threads,
                  const std::function<void(std::size_t first, std::size_t end)>& each) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t first; (first = next.fetch_add(kShare)) < count;) {
            each(first, std::min(count, first + kShare));
        }
    };
    const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1u) - 1, count / kShare);
    std::vector<std::thread> started;
    try {
        for (std::size_t i = 0; i < helpers; ++i) {
            started.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // fewer threads, the same calls
    }
    work();
    for (std::thread& thread : started) {
        thread.join();
    }
}
