// SPDX-License-Identifier: MIT
#include "MoeFile.h"

#include "convert/SourceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

namespace {

constexpr ConvertResult Failed(ConvertStatus status, int error = 0) {
    return {status, error};
}

// A file read as far as its size when it was opened. Where the file system tells where its
// data lies (SEEK_DATA, SEEK_HOLE), holes are passed over as the zeros they read as; files
// of one piece or less are simply read.
class FileSource final : public MoeSource {
  public:
    FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size), dataEnd_(size) {
        if (size > kMoePieceBytes) {
            dataEnd_ = HoleFrom(0);
        }
    }

    std::int64_t Read(std::span<std::uint8_t> into) override {
        if (dataEnd_ <= at_) {
            dataEnd_ = size_;  // the file changed under us: read on as it reads
        }
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), dataEnd_ - at_));
        std::size_t got = 0;
        while (got < wanted) {
            const ssize_t n =
                ::pread(fd_, into.data() + got, wanted - got, static_cast<off_t>(at_ + got));
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return -1;
            }
            if (n == 0) {
                size_ = at_ + got;  // cut short since it was opened
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        at_ += got;
        return static_cast<std::int64_t>(got);
    }

    std::uint64_t PassZeros() override {
        if (at_ < dataEnd_ || at_ >= size_) {
            return 0;
        }
        std::uint64_t data = size_;  // no data after here: a hole to the end
        if (const off_t found = ::lseek(fd_, static_cast<off_t>(at_), SEEK_DATA); found >= 0) {
            data = std::min(static_cast<std::uint64_t>(found), size_);
        } else if (errno != ENXIO) {
            dataEnd_ = size_;  // the file system cannot tell: read the rest
            return 0;
        }
        const std::uint64_t zeros = data - at_;
        at_ = data;
        dataEnd_ = at_ < size_ ? HoleFrom(at_) : size_;
        return zeros;
    }

  private:
    // Where the first hole at or after `from` begins; the size where none is known.
    std::uint64_t HoleFrom(std::uint64_t from) const {
        const off_t hole = ::lseek(fd_, static_cast<off_t>(from), SEEK_HOLE);
        return hole < 0 ? size_ : std::min(static_cast<std::uint64_t>(hole), size_);
    }

    int fd_;
    std::uint64_t size_;
    std::uint64_t at_ = 0;
    std::uint64_t dataEnd_;  // where the stretch of data being read ends
};

// A descriptor read to its end (standard input, a pipe).
class StreamSource final : public MoeSource {
  public:
    explicit StreamSource(int fd) : fd_(fd) {}

    std::int64_t Read(std::span<std::uint8_t> into) override {
        for (;;) {
            const ssize_t n = ::read(fd_, into.data(), into.size());
            if (n >= 0 || errno != EINTR) {
                return n;
            }
        }
    }

  private:
    int fd_;
};

}  // namespace

ConvertResult ReadMoeFile(const FileAt& source, DecodeCanvas& canvas, MoeHeader& header,
                          const MoeReadOptions& options) noexcept {
    int fd = -1;
    std::uint64_t size = 0;
    const ConvertResult opened = OpenSource(source, fd, size);
    const Descriptor input(fd);
    if (!opened.Ok()) {
        return opened;
    }
    FileSource file(input.Get(), size);
    return ReadMoe(file, canvas, header, options);
}

ConvertResult ReadMoeStream(int fd, DecodeCanvas& canvas, MoeHeader& header,
                            const std::atomic<bool>* abandon) noexcept {
    StreamSource stream(fd);
    return ReadMoe(stream, canvas, header, {abandon});
}

ConvertResult SurveyMoeStream(int fd, MoeSurvey& survey) noexcept {
    StreamSource stream(fd);
    return SurveyMoe(stream, survey);
}

ConvertResult ReadMoeFileForThread(const FileAt& source, DecodeCanvas*& canvas, MoeHeader& header,
                                   const std::atomic<bool>* abandon) noexcept {
    thread_local std::unique_ptr<DecodeCanvas> own(new (std::nothrow) DecodeCanvas);
    canvas = own.get();
    if (canvas == nullptr) {
        return Failed(ConvertStatus::OutOfMemory);
    }
    return ReadMoeFile(source, *canvas, header, abandon);
}
