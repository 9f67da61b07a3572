// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "convert/ConvertFile.h"
#include "ui/ConversionRun.h"

// A run's conversion of its own in place of ConvertFile: the file named `slowName` is held
// under way until the test lets it go (or the run gives it up); the others convert as usual.
class HeldFile {
  public:
    explicit HeldFile(std::string slowName) : slowName_(std::move(slowName)) {
        SetEntryConversion([this](const RunPaths& paths, const std::atomic<bool>* abandon) {
            if (std::filesystem::path(paths.source).filename() == slowName_) {
                underWay_ = true;
                while (!released_ && !*abandon) {
                    std::this_thread::yield();
                }
                underWay_ = false;
                if (*abandon) {
                    return ConvertResult{ConvertStatus::Cancelled};
                }
            }
            return ConvertFile(paths.source, paths.destination, abandon);
        });
    }
    ~HeldFile() {
        Release();
        SetEntryConversion(nullptr);
    }
    bool UnderWay() const { return underWay_; }
    void Release() { released_ = true; }

  private:
    std::string slowName_;
    std::atomic<bool> underWay_ = false, released_ = false;
};
