// SPDX-License-Identifier: MIT
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/TestDrives.h"

// A death test's child is a process of its own that runs the test afresh, with drives of
// its own: it names them in the file the parent gives it through the environment, so the
// parent can look at what the child left there and remove them.
class ChildDrives {
  public:
    ChildDrives() {
        if (std::getenv(kVariable) == nullptr) {  // in the child it is the parent's
            dir_.emplace();
            report_ = *dir_ / "drives";
            ::setenv(kVariable, report_.c_str(), 1);
        }
    }
    ~ChildDrives() {
        if (dir_) {
            for (const std::string& root : Roots()) {
                std::filesystem::remove_all(root);
            }
            ::unsetenv(kVariable);
        }
    }
    static void Report(const vcltest::ThreeDrives& drives) {
        if (const char* path = std::getenv(kVariable)) {
            std::ofstream(path) << drives.bRoot << "\n"
                                << drives.aRoot << "\n"
                                << drives.gone.Path().string() << "\n";
        }
    }
    std::string BRoot() const {
        const std::vector<std::string> roots = Roots();
        return roots.empty() ? std::string() : roots.front();
    }

  private:
    std::vector<std::string> Roots() const {
        std::vector<std::string> roots;
        std::ifstream in(report_);
        for (std::string line; std::getline(in, line);) {
            roots.push_back(line);
        }
        return roots;
    }

    static constexpr const char* kVariable = "BMPCONV_TEST_CHILD_DRIVES";
    std::optional<moetest::TempDir> dir_;
    std::filesystem::path report_;
};
