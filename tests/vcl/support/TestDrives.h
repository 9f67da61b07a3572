// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "support/TempDir.h"
#include "vcl/Drives.h"

namespace vcltest {

// Installs `drives` and `start` for the pickers made from now on (see UseDriveSource).
void UseDrives(std::vector<TDrive> drives, std::string start);

// Three drives of the tests' own, each a fresh folder: A, B and one that cannot be entered
// (its root does not exist). The process starts in A/start, which holds a.moe, b.moe, c.moe and
// the sub-folders sub1 and sub2; B holds b1.moe and the folder inner.
struct ThreeDrives {
    ThreeDrives();

    moetest::TempDir a, b, gone;
    std::string aRoot, bRoot, goneRoot, start;
};

void Touch(const std::string& path);

}  // namespace vcltest
