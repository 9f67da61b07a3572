// SPDX-License-Identifier: MIT
#include "support/TestDrives.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace vcltest {
namespace {

// Serves a fixed list of drives and a start folder, backed by real temporary folders. UseDrives
// wraps both in a FixedDrives and hands its ownership to UseDriveSource. ThreeDrives fills its
// folders first and installs them last.
class FixedDrives : public TDriveSource {
  public:
    FixedDrives(std::vector<TDrive> drives, std::string start)
        : drives_(std::move(drives)), start_(std::move(start)) {}
    std::vector<TDrive> Drives() const override { return drives_; }
    std::string StartFolder() const override { return start_; }

  private:
    std::vector<TDrive> drives_;
    std::string start_;
};

}  // namespace

void UseDrives(std::vector<TDrive> drives, std::string start) {
    UseDriveSource(std::make_unique<FixedDrives>(std::move(drives), std::move(start)));
}

void Touch(const std::string& path) {
    std::ofstream out(path);
    if (!out) {
        throw std::runtime_error("cannot create " + path);
    }
}

// The TempDir members are declared before the strings, so the folders exist when the roots are
// taken from them.
ThreeDrives::ThreeDrives()
    : aRoot(a.Path().string()),
      bRoot(b.Path().string()),
      goneRoot((gone / "missing").string()),
      start((a / "start").string()) {
    namespace fs = std::filesystem;
    // This also makes the start folder itself, which Touch needs because opening a file creates no
    // folders.
    fs::create_directories(start + "/sub1");
    fs::create_directories(start + "/sub2");
    for (const char* name : {"a.moe", "b.moe", "c.moe"}) {
        Touch(start + "/" + name);
    }
    fs::create_directories(bRoot + "/inner");
    Touch(bRoot + "/b1.moe");
    UseDrives({{aRoot, "DISK-A"}, {bRoot, "DISK-B"}, {goneRoot, "EMPTY"}}, start);
}

}  // namespace vcltest
