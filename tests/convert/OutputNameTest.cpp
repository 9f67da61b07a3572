// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "convert/OutputName.h"

// Checks two ways of deriving an output name: BmpFileName cuts at the first dot, so "a.b.moe"
// gives "a.bmp", while OutputFileName with NameRule::Full cuts at the last, so "a.b.c.moe" gives
// "a.b.c.png".
TEST(BmpFileName, KeepsTheNameUpToItsFirstDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"title01.moe", "title01.bmp"},
        {"A.MOE", "A.bmp"},
        {"a.b.moe", "a.bmp"},
        {"noext", "noext.bmp"},
        {".moe", ".bmp"},
        {"名前.moe", "名前.bmp"},
        {"trailing.", "trailing.bmp"},
        {"sp ace.moe", "sp ace.bmp"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(BmpFileName(in), out) << in;
    }
}

// The extension passed in brings its own dot, so "trailing." gives one dot, not two.
TEST(OutputFileName, TheFullRuleKeepsEverythingBeforeTheLastDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"ev01.part1.moe", "ev01.part1.png"}, {"A.MOE", "A.png"},         {"noext", "noext.png"},
        {"trailing.", "trailing.png"},        {"a.b.c.moe", "a.b.c.png"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(OutputFileName(in, NameRule::Full, ".png"), out) << in;
    }
}
