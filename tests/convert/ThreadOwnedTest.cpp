// SPDX-License-Identifier: MIT
#include "convert/ThreadOwned.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace {

std::atomic<int> deleted{0};

struct Counted {
    ~Counted() { ++deleted; }
    int value;
};

// Each thread keeps its own object from call to call, and each is deleted as its thread
// ends: a destructor run on freed memory there (as thread_local objects get with MinGW-w64)
// crashes the test.
TEST(ThreadOwned, EachThreadKeepsItsOwnObjectAndItIsDeletedWhenTheThreadEnds) {
    static ThreadOwned<Counted> owned;
    constexpr int kThreads = 4;
    std::vector<Counted*> objects(kThreads);
    std::vector<char> kept(kThreads);  // not vector<bool>: its elements share words
    std::latch allHaveOne(kThreads);
    deleted = 0;
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                objects[i] = owned.Get();
                objects[i]->value = i;
                allHaveOne.arrive_and_wait();  // all alive at once: no address reused
                kept[i] = owned.Get() == objects[i] && objects[i]->value == i;
            });
        }
    }
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_NE(objects[i], nullptr);
        EXPECT_TRUE(kept[i]) << "thread " << i;
        for (int j = 0; j < i; ++j) {
            EXPECT_NE(objects[i], objects[j]);
        }
    }
    EXPECT_EQ(deleted, kThreads);
}

}  // namespace
