// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "MoeEncoder.h"
#include "convert/FileAt.h"

namespace moetest {

// A fresh folder that is removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& Path() const { return path_; }
    // `name` in UTF-8, as the program holds names.
    std::filesystem::path operator/(const std::string& name) const {
        return path_ / PathFromText(name);
    }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const;

  private:
    std::filesystem::path path_;
};

// The names in `folder`, sorted, in UTF-8.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

// `path` from `base` in UTF-8 with '/' between its parts, as the program shows it.
std::string RelativeText(const std::filesystem::path& path, const std::filesystem::path& base);

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);
Bytes ReadBytes(const std::filesystem::path& path);

// The MOE file of a width × height picture of noise at `file`, the folders above it made.
void WriteNoiseMoe(const std::filesystem::path& file, int width, int height, std::mt19937& random);

}  // namespace moetest
