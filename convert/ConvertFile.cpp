#include "ConvertFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "BmpFormat.h"
#include "MoeDecoder.h"
#include "ReplaceFile.h"

namespace {

// A zero-filled block; empty when the memory is not there or 0 bytes were asked for.
template <typename T>
std::unique_ptr<T> TakeBlock() {
    return std::unique_ptr<T>(new (std::nothrow) T{});
}

std::unique_ptr<std::uint8_t[]> TakeBlock(std::size_t bytes) {
    if (bytes == 0) {
        return nullptr;
    }
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]());
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }
    int Get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_;
};

// Reads up to `size` bytes; a file that shrank meanwhile leaves the rest zero.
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

std::uint32_t ReadUnsigned16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}

}  // namespace

namespace {

ConvertResult Convert(const std::filesystem::path& source,
                      const std::filesystem::path& destination) {
    // O_NONBLOCK keeps a FIFO of that name from stalling the open; it is refused below.
    Descriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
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
    if (info.st_size == 0) {
        return ConvertResult::SourceEmpty;
    }
    if (static_cast<std::uint64_t>(info.st_size) > std::numeric_limits<std::size_t>::max()) {
        return ConvertResult::OutOfMemory;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    std::unique_ptr<std::uint8_t[]> file = TakeBlock(size);
    if (!file) {
        return ConvertResult::OutOfMemory;
    }
    if (!ReadAll(input.Get(), file.get(), size)) {
        return ConvertResult::SourceUnreadable;
    }
    input.Close();

    if (size < kMoeHeaderBytes) {
        return ConvertResult::SourceTooShort;
    }
    const std::uint32_t width = ReadUnsigned16(file.get());
    const std::uint32_t height = ReadUnsigned16(file.get() + 2);
    if (width == 0 || height == 0 || width > kCanvasWidth || height > kCanvasHeight) {
        return ConvertResult::NotAPicture;
    }

    std::unique_ptr<DecodeCanvas> canvas = TakeBlock<DecodeCanvas>();
    if (!canvas) {
        return ConvertResult::OutOfMemory;
    }
    DecodeMoe({file.get(), size}, *canvas);
    file.reset();

    // The stored rows are the canvas rows bottom-up, each with its fill bytes, which are
    // the zeros that follow the picture's last column in the canvas: they are written
    // straight from the canvas rather than copied into a block of their own first.
    BmpHeaders headers = MakeBmpHeaders(width, height);
    std::array<iovec, 1 + kCanvasHeight> pieces;
    pieces[0] = {headers.data(), headers.size()};
    for (std::uint32_t j = 0; j < height; ++j) {
        pieces[1 + j] = {canvas->data() + (height - 1 - j) * kCanvasRowBytes, RowBytes(width)};
    }
    switch (ReplaceFile(destination, std::span(pieces).first(1 + height))) {
        case ReplaceResult::Written:
            return ConvertResult::Written;
        case ReplaceResult::NotCreated:
            return ConvertResult::OutputNotCreated;
        case ReplaceResult::WriteFailed:
            break;
    }
    return ConvertResult::WriteFailed;
}

}  // namespace

ConvertResult ConvertFile(const std::filesystem::path& source,
                          const std::filesystem::path& destination) noexcept {
    try {
        return Convert(source, destination);
    } catch (const std::bad_alloc&) {
        return ConvertResult::OutOfMemory;  // building the temporary file's path
    }
}

std::string_view Describe(ConvertResult result) {
    switch (result) {
        case ConvertResult::Written:
            return "converted";
        case ConvertResult::SourceNotOpened:
            return "cannot open the file";
        case ConvertResult::SourceUnreadable:
            return "cannot read the file";
        case ConvertResult::SourceEmpty:
            return "the file is empty";
        case ConvertResult::SourceTooShort:
            return "the file is too short for a MOE header";
        case ConvertResult::NotAPicture:
            return "not a MOE picture of 1x1 to 640x480 pixels";
        case ConvertResult::OutOfMemory:
            return "out of memory";
        case ConvertResult::OutputNotCreated:
            return "cannot create the output file";
        case ConvertResult::WriteFailed:
            return "writing the output file failed";
    }
    return "unknown result";
}
