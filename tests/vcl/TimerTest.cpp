// SPDX-License-Identifier: MIT
#include "vcl/Timer.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/Wait.h"
#include "vcl/Application.h"

namespace {

TEST(Timer, FiresOnTheWindowsThreadWhileEnabledAndNotOnceDisabled) {
    TTimer timer(Application);
    EXPECT_FALSE(timer.Enabled());
    timer.SetInterval(5);
    EXPECT_EQ(timer.Interval(), 5);
    int ticks = 0;
    std::thread::id firedOn;
    timer.OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        firedOn = std::this_thread::get_id();
        // Each phase ends in the handler itself, so a busy machine's late poll cannot see an
        // extra tick.
        ++ticks;
        if (ticks == 3 || ticks == 4) {
            timer.SetEnabled(false);
        }
    };
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_TRUE(vcltest::WaitFor([&] { return !timer.Enabled(); }));
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(firedOn, std::this_thread::get_id());
    // Disabled, it stays quiet while another timer goes on ticking.
    timer.SetEnabled(true);
    EXPECT_TRUE(vcltest::WaitFor([&] { return !timer.Enabled(); }));
    EXPECT_EQ(ticks, 4);
    TTimer other(Application);
    other.SetInterval(10);
    int otherTicks = 0;
    other.OnTimer = [&](TObject*) { ++otherTicks; };
    other.SetEnabled(true);
    EXPECT_TRUE(vcltest::WaitFor([&] { return otherTicks >= 5; }));
    EXPECT_EQ(ticks, 4);
}

}  // namespace
