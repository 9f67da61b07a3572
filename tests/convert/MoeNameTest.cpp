// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "convert/MoeName.h"

// Runs a table of names through IsMoeFileName and compares each answer; the failure message puts
// the name in quotes, so that an empty name or a trailing space can be seen.
TEST(IsMoeFileName, EndsInMoeAnyCaseIsLongerThanTheSuffixAndIsNotHidden) {
    // "amoe" ends in the right letters but lacks the dot.
    const std::pair<const char*, bool> cases[] = {
        {"a.moe", true},          {"B.MOE", true},      {"c.MoE", true},
        {"ev01.part1.moe", true}, {"名前.moe", true},   {"sp ace.moe", true},
        {"x.moe.moe", true},      {".moe", false},  // hidden, and nothing before the suffix
        {".a.moe", false},        {".A.MOE", false},    {"moe", false},
        {"amoe", false},          {"a.moe.bmp", false}, {"a.mo", false},
        {"a.moe ", false},        {"a_moe", false},     {"", false},
    };
    for (const auto& [name, is] : cases) {
        EXPECT_EQ(IsMoeFileName(name), is) << '"' << name << '"';
    }
}
