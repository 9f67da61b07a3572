// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>

#include "vcl/Application.h"
#include "vcl/Form.h"
#include "vcl/ProgressBar.h"

namespace {

TEST(ProgressBar, HoldsThePositionInsideTheRange) {
    TForm form(Application);
    auto* bar = new TProgressBar(&form);
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Position(), 0);

    bar->SetMin(0);
    bar->SetMax(3);
    struct Case {
        int set, held;
    };
    for (const Case c : {Case{0, 0}, {1, 1}, {3, 3}, {4, 3}, {1000, 3}, {-1, 0}, {2, 2}}) {
        bar->SetPosition(c.set);
        EXPECT_EQ(bar->Position(), c.held) << "set " << c.set;
    }
    // The position read back feeds the next step, as a run's steps do.
    bar->SetPosition(bar->Position() + 1);
    bar->SetPosition(bar->Position() + 1);
    EXPECT_EQ(bar->Position(), 3);

    // A smaller range takes the position along to its end.
    bar->SetMax(1);
    EXPECT_EQ(bar->Position(), 1);
    bar->SetMin(5);
    EXPECT_EQ(bar->Min(), 5);
    EXPECT_EQ(bar->Max(), 5);
    EXPECT_EQ(bar->Position(), 5);
}

}  // namespace
