#include "convert/MoePicture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <new>
#include <vector>

namespace {

std::uint32_t ReadUnsigned16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const { return fd_; }

  private:
    int fd_;
};

// Reads up to `size` bytes; a file that shrank meanwhile leaves the rest zero, as a
// conversion of it would.
bool ReadAll(int fd, std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            return true;
        }
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

bool PlausibleMoeHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kMoeHeaderBytes) {
        return false;
    }
    const std::uint32_t width = ReadUnsigned16(bytes.data());
    const std::uint32_t height = ReadUnsigned16(bytes.data() + 2);
    return width >= 1 && width <= kCanvasWidth && height >= 1 && height <= kCanvasHeight;
}

ConvertResult DecodePicture(std::span<const std::uint8_t> file, MoePicture& picture) noexcept {
    if (file.empty()) {
        return ConvertResult::SourceEmpty;
    }
    if (file.size() < kMoeHeaderBytes) {
        return ConvertResult::SourceTooShort;
    }
    if (!PlausibleMoeHeader(file)) {
        return ConvertResult::NotAPicture;
    }
    picture.canvas.reset(new (std::nothrow) DecodeCanvas{});
    if (!picture.canvas) {
        return ConvertResult::OutOfMemory;
    }
    picture.width = ReadUnsigned16(file.data());
    picture.height = ReadUnsigned16(file.data() + 2);
    DecodeMoe(file, *picture.canvas);
    return ConvertResult::Written;
}

ConvertResult ReadPicture(const std::filesystem::path& source, MoePicture& picture) noexcept {
    // O_NONBLOCK keeps a FIFO of that name from stalling the open; it is refused below.
    const Descriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (input.Get() < 0) {
        return ConvertResult::SourceNotOpened;
    }
    struct stat info {};
    if (::fstat(input.Get(), &info) != 0) {
        return ConvertResult::SourceUnreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        return ConvertResult::SourceNotOpened;
    }
    if (static_cast<std::uint64_t>(info.st_size) > std::numeric_limits<std::size_t>::max()) {
        return ConvertResult::OutOfMemory;
    }
    try {
        std::vector<std::uint8_t> file(static_cast<std::size_t>(info.st_size));
        if (!ReadAll(input.Get(), file.data(), file.size())) {
            return ConvertResult::SourceUnreadable;
        }
        return DecodePicture(file, picture);
    } catch (const std::bad_alloc&) {
        return ConvertResult::OutOfMemory;
    }
}
