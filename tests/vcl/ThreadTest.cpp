// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QTest>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include "support/Wait.h"
#include "vcl/Process.h"
#include "vcl/Thread.h"
#include "vcl/internal/ThreadStart.h"

namespace {

struct Shared {
    std::mutex mutex;
    std::thread::id ranOn;
    bool returned = false;
};

void Routine(void* argument) {
    auto* shared = static_cast<Shared*>(argument);
    std::lock_guard lock(shared->mutex);
    shared->ranOn = std::this_thread::get_id();
    shared->returned = true;
}

TEST(BeginThread, RunsTheRoutineWithItsArgumentOnAThreadOfItsOwn) {
    Shared shared;
    ASSERT_TRUE(BeginThread(Routine, &shared));
    ASSERT_TRUE(vcltest::WaitFor([&] {
        std::lock_guard lock(shared.mutex);
        return shared.returned;
    }));
    std::lock_guard lock(shared.mutex);
    EXPECT_NE(shared.ranOn, std::this_thread::get_id());
}

void Nothing(void*) {}

void NoThreadToBeHad(std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

void Count(void* argument) {
    ++*static_cast<std::atomic<int>*>(argument);
}

// A start the system refuses gives nothing and runs nothing; later starts work again.
TEST(BeginThread, ReportsAStartTheSystemRefuses) {
    std::atomic<int> runs = 0;
    vcl::SetThreadStarter(NoThreadToBeHad);
    EXPECT_FALSE(BeginThread(Count, &runs));
    vcl::SetThreadStarter(nullptr);
    ASSERT_TRUE(BeginThread(Count, &runs));
    EXPECT_TRUE(vcltest::WaitFor([&] { return runs == 1; }));
}

// Leaves the process no address space for a new thread's stack, then tries to start one;
// exits 0 when the start was refused.
void StartWithoutAddressSpace() {
    // What the process has mapped now, and a megabyte more: far less than a stack.
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) {
        std::_Exit(2);
    }
    const auto mapped = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit tight = {mapped + (1 << 20), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &tight);
    const bool started = BeginThread(Nothing, nullptr);
    std::_Exit(started ? 1 : 0);
}

#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZED 1
#endif
#endif

TEST(BeginThreadDeathTest, ReportsAThreadThatCannotBeStarted) {
#ifdef SANITIZED
    GTEST_SKIP() << "the sanitizer needs the address space this test takes away";
#endif
    EXPECT_EXIT(StartWithoutAddressSpace(), ::testing::ExitedWithCode(0), "");
}

// From a worker, while the window's thread is busy: the process ends at once with the code.
TEST(ExitProcessDeathTest, EndsTheProcessAtOnceFromAnyThread) {
    EXPECT_EXIT(
        {
            std::thread([] { ExitProcess(3); }).detach();
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace
