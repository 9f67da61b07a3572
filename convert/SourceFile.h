// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "convert/ConvertResult.h"
#include "convert/FileAt.h"

// A file descriptor closed with its owner.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();
    int Get() const { return fd_; }

  private:
    int fd_;
};

// Opens `source` for reading if it is a regular file, and tells its size: SourceNotOpened
// (with the system's reason), SourceUnreadable, SourceIsFolder or SourceNotRegular otherwise.
// `fd` is set whenever the open itself succeeded, for the caller to close.
ConvertResult OpenSource(const FileAt& source, int& fd, std::uint64_t& size);
