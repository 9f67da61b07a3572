// SPDX-License-Identifier: MIT
#include "convert/JoinPath.h"

#include <gtest/gtest.h>

TEST(JoinPath, PutsOneSeparatorBetweenFolderAndName) {
    const struct {
        const char* folder;
        const char* name;
        const char* path;
    } cases[] = {
        {"/data", "a.moe", "/data/a.moe"},
        {"/", "a.moe", "/a.moe"},            // the root already ends in one
        {"/data/", "a.moe", "/data/a.moe"},  // as does a folder given with one
        {"", "a.moe", "/a.moe"},             // no folder: from the root
        {"rel", "名前.moe", "rel/名前.moe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JoinPath(c.folder, c.name), c.path) << c.folder << " + " << c.name;
    }
}
