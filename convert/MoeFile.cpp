// SPDX-License-Identifier: MIT
#include "MoeFile.h"

#include <algorithm>
#include <cerrno>

#include "convert/ThreadOwned.h"
#include "convert/platform/SourceFile.h"
#include "convert/platform/Streams.h"

namespace {

constexpr ConvertResult Failed(ConvertStatus status, int error = 0) {
    return {status, error};
}

// A file read as far as its size when it was opened. Where the file system tells where its
// data lies (SEEK_DATA, SEEK_HOLE), holes are passed over as the zeros they read as; files
// of one piece or less are simply read.
class FileSource final : public MoeSource {
  public:
    explicit FileSource(const SourceFile& file)
        : file_(file), size_(file.Size()), dataEnd_(file.Size()) {
        if (size_ > kMoePieceBytes) {
            dataEnd_ = file_.HoleFrom(0);
        }
    }

    std::int64_t Read(std::span<std::uint8_t> into) override {
        if (dataEnd_ <= at_) {
            dataEnd_ = size_;  // the file changed under us: read on as it reads
        }
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), dataEnd_ - at_));
        int error = 0;
        const std::int64_t got = file_.ReadAt(into.first(wanted), at_, error);
        if (got < 0) {
            errno = error;
            return -1;
        }
        if (static_cast<std::size_t>(got) < wanted) {
            size_ = at_ + static_cast<std::uint64_t>(got);  // cut short since it was opened
        }
        at_ += static_cast<std::uint64_t>(got);
        return got;
    }

    std::uint64_t PassZeros() override {
        if (at_ < dataEnd_ || at_ >= size_) {
            return 0;
        }
        const std::optional<std::uint64_t> found = file_.DataFrom(at_);
        if (!found) {
            dataEnd_ = size_;  // the file system cannot tell: read the rest
            return 0;
        }
        const std::uint64_t data = std::min(*found, size_);
        const std::uint64_t zeros = data - at_;
        at_ = data;
        dataEnd_ = at_ < size_ ? std::min(file_.HoleFrom(at_), size_) : size_;
        return zeros;
    }

  private:
    const SourceFile& file_;
    std::uint64_t size_;
    std::uint64_t at_ = 0;
    std::uint64_t dataEnd_;  // where the stretch of data being read ends
};

// A descriptor read to its end (standard input, a pipe).
class StreamSource final : public MoeSource {
  public:
    explicit StreamSource(int fd) : fd_(fd) {}

    std::int64_t Read(std::span<std::uint8_t> into) override {
        int error = 0;
        const std::int64_t n = ReadStream(fd_, into, error);
        if (n < 0) {
            errno = error;
        }
        return n;
    }

  private:
    int fd_;
};

}  // namespace

ConvertResult ReadMoeFile(const FileAt& source, DecodeCanvas& canvas, MoeHeader& header,
                          const MoeReadOptions& options) noexcept {
    SourceFile input;
    if (const ConvertResult opened = input.Open(source); !opened.Ok()) {
        return opened;
    }
    FileSource file(input);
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
    static ThreadOwned<DecodeCanvas> own;
    canvas = own.Get();
    if (canvas == nullptr) {
        return Failed(ConvertStatus::OutOfMemory);
    }
    return ReadMoeFile(source, *canvas, header, abandon);
}
