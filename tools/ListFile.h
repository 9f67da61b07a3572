// SPDX-License-Identifier: MIT
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

// The list of --files-from, open for reading; closed with the object.
class ListFile {
  public:
    ListFile() = default;
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;
    ~ListFile() {
        if (fd_ > STDERR_FILENO) {
            ::close(fd_);
        }
    }
    // False, with errno, when it cannot be opened; "-" is standard input.
    bool Open(const std::filesystem::path& name) {
        fd_ = name == "-" ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        return fd_ >= 0;
    }
    int Get() const { return fd_; }

  private:
    int fd_ = -1;
};
