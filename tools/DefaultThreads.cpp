#include "DefaultThreads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "convert/BmpFormat.h"
#include "convert/MoeDecoder.h"

namespace {

constexpr unsigned kBaseThreads = 3;
constexpr std::size_t kBytesPerThread = 24 * 1024;
constexpr std::size_t kSampledFiles = 8;

// The size of the BMP the file's header promises; none for what is not a plain file with a
// header that fits the canvas. Never blocks: a pipe among the inputs is only looked at.
std::optional<std::size_t> BmpBytesOf(const std::filesystem::path& source) {
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    std::uint8_t bytes[kMoeHeaderBytes];
    const bool read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                      ::pread(fd, bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes);
    ::close(fd);
    if (!read) {
        return std::nullopt;
    }
    const MoeHeader header = MoeHeader::Read(bytes);
    if (!header.FitsCanvas()) {
        return std::nullopt;
    }
    return kBmpHeaderBytes + std::size_t{RowBytes(header.width)} * header.height;
}

}  // namespace

unsigned DefaultThreads(const BatchPlan& plan, unsigned cores) {
    std::size_t total = 0;
    std::size_t sampled = 0;
    for (const BatchEntry& entry : plan.entries) {
        if (sampled == kSampledFiles) {
            break;
        }
        if (const std::optional<std::size_t> bytes = BmpBytesOf(entry.source)) {
            total += *bytes;
            ++sampled;
        }
    }
    const std::size_t perFile = sampled != 0 ? total / sampled : 0;
    const std::size_t wanted = kBaseThreads + perFile / kBytesPerThread;
    return static_cast<unsigned>(std::clamp<std::size_t>(wanted, 1, std::max(cores, 1u)));
}
