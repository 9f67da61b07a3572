// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

#include "convert/platform/Streams.h"

// The list of --files-from, open for reading; closed with the object.
class ListFile {
  public:
    ListFile() = default;
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;
    ~ListFile() {
        if (fd_ > 2) {
            CloseStream(fd_);
        }
    }
    // False, with the system's error in `error`, when it cannot be opened; "-" is standard
    // input.
    bool Open(const std::filesystem::path& name, int& error) {
        fd_ = name == "-" ? 0 : OpenStream(name, error);
        return fd_ >= 0;
    }
    int Get() const { return fd_; }

  private:
    int fd_ = -1;
};
