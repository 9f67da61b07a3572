// SPDX-License-Identifier: MIT
#include "vcl/internal/ScreenFit.h"

#include <gtest/gtest.h>

namespace {

// The main window (681 x 441 plus a frame) at its design position on the free areas of
// screens at several scale factors, in logical pixels; areas that do not start at 0, 0 are a
// second screen or a panel at the top or left.
TEST(FitIntoArea, KeepsAWindowThatFitsAndCentresOneThatDoesNot) {
    struct Case {
        const char* what;
        QRect window, area, expected;
    };
    const QRect design(243, 172, 683, 465);
    const Case cases[] = {
        {"1024 x 768 at 1", design, {0, 0, 1024, 768}, design},
        {"1920 x 1080 at 2", design, {0, 0, 960, 540}, {138, 37, 683, 465}},
        {"1280 x 800 at 1.5", design, {0, 0, 853, 533}, {85, 34, 683, 465}},
        {"a panel of 30 at the top", design, {0, 30, 1024, 738}, design},
        {"a panel covering the design position", design, {0, 200, 1024, 568}, {170, 251, 683, 465}},
        {"just fits at the right edge", {341, 0, 683, 465}, {0, 0, 1024, 768}, {341, 0, 683, 465}},
        {"one pixel past the right edge",
         {342, 0, 683, 465},
         {0, 0, 1024, 768},
         {170, 151, 683, 465}},
        {"left of the screen", {-10, 100, 683, 465}, {0, 0, 1024, 768}, {170, 151, 683, 465}},
        {"on a second screen", {2600, 172, 683, 465}, {1920, 0, 1280, 1024}, {2218, 279, 683, 465}},
        {"wider than the screen", {243, 172, 683, 465}, {0, 0, 640, 480}, {0, 7, 683, 465}},
        {"larger than the screen", {243, 172, 683, 465}, {0, 0, 640, 400}, {0, 0, 683, 465}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vcl::FitIntoArea(c.window, c.area), c.expected);
    }
}

}  // namespace
