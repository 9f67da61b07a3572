// SPDX-License-Identifier: MIT
#include "DefaultThreads.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "convert/BmpFormat.h"
#include "convert/MoeDecoder.h"
#include "convert/MoeName.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kBaseThreads = 5;
constexpr std::size_t kBytesPerThread = 24 * 1024;
constexpr std::size_t kSampledFiles = 8;

struct Sample {
    std::size_t bytes = 0;
    std::size_t files = 0;
    bool Full() const { return files == kSampledFiles; }
};

// Adds the size of the BMP that the header of the file open as `fd` promises, when it is a
// plain file with a header that fits the canvas.
void AddHeaderOf(int fd, Sample& sample) {
    struct stat status {};
    std::uint8_t bytes[kMoeHeaderBytes];
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        ::pread(fd, bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        return;
    }
    const MoeHeader header = MoeHeader::Read(bytes);
    if (header.FitsCanvas()) {
        sample.bytes += kBmpHeaderBytes + std::size_t{RowBytes(header.width)} * header.height;
        ++sample.files;
    }
}

// Never blocks: a pipe among the inputs is only looked at.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

void AddInput(const fs::path& input, Sample& sample) {
    const int fd = ::open(input.c_str(), kOpenFlags);
    if (fd < 0) {
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        // Takes over `fd`.
        const std::unique_ptr<DIR, int (*)(DIR*)> folder(::fdopendir(fd), &::closedir);
        if (!folder) {
            ::close(fd);
            return;
        }
        while (!sample.Full()) {
            const dirent* entry = ::readdir(folder.get());
            if (entry == nullptr) {
                break;
            }
            if (IsMoeFileName(entry->d_name)) {
                const int file = ::openat(::dirfd(folder.get()), entry->d_name, kOpenFlags);
                if (file >= 0) {
                    AddHeaderOf(file, sample);
                    ::close(file);
                }
            }
        }
        return;
    }
    AddHeaderOf(fd, sample);
    ::close(fd);
}

}  // namespace

unsigned DefaultThreads(const std::vector<fs::path>& inputs, unsigned cores) {
    cores = std::max(cores, 1u);
    Sample sample;
    for (const fs::path& input : inputs) {
        if (sample.Full()) {
            break;
        }
        AddInput(input, sample);
    }
    if (sample.files == 0) {
        return cores;
    }
    const std::size_t wanted = kBaseThreads + sample.bytes / sample.files / kBytesPerThread;
    return static_cast<unsigned>(std::min<std::size_t>(wanted, cores));
}
