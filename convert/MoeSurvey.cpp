// SPDX-License-Identifier: MIT
#include "MoeSurvey.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <optional>

#include "MoeFile.h"
#include "convert/platform/SourceFile.h"

// Counts the codes of a MOE file, and tells whether they reach the picture's last pixel and how
// many bytes follow it. The walk is a small state machine, so a piece may end in the middle of a
// code. A source read only once is walked while ReadMoe decodes it, then drained; a file is
// decoded first, for its refusals, then read again for its codes. Both ways call Finish at the
// data's end and fill in the caller's survey only on success.
void MoeCodeWalk::Feed(std::span<const std::uint8_t> piece) {
    std::size_t at = 0;
    while (at < piece.size()) {
        if (survey_.complete) {
            survey_.bytesAfter += piece.size() - at;
            return;
        }
        if (codeBytesLeft_ == 0) {
            const std::uint8_t code = piece[at++];
            ++survey_.codes;
            // A code up to 0x80 repeats one pixel, a greater one copies its own: 0x05 puts out 5
            // pixels from 3 bytes, 0x85 puts out 5 from 15, and 0x00 takes 3 bytes and puts out
            // none.
            copy_ = code > 0x80;
            codePixels_ = copy_ ? code - 0x80u : code;
            codeBytesLeft_ = copy_ ? kPixelBytes * codePixels_ : kPixelBytes;
            codeBytesRead_ = 0;
            continue;
        }
        const std::uint64_t taken = std::min<std::uint64_t>(codeBytesLeft_, piece.size() - at);
        at += taken;
        codeBytesLeft_ -= taken;
        codeBytesRead_ += taken;
        if (codeBytesLeft_ == 0) {
            // Compared before the subtraction: with 3 pixels left a code of 5 overshoots, and the
            // min below keeps the unsigned count from wrapping.
            survey_.overshoots = codePixels_ > pixelsLeft_;
            pixelsLeft_ -= std::min(pixelsLeft_, codePixels_);
            survey_.complete = pixelsLeft_ == 0;
        }
    }
}

void MoeCodeWalk::Finish() {
    if (!survey_.complete && copy_ && codeBytesLeft_ > 0) {
        // With 4 pixels left, a copy of 5 cut after 13 bytes has 13 / 3 = 4 whole pixels and
        // completes the picture.
        survey_.complete = codeBytesRead_ / kPixelBytes >= pixelsLeft_;
    }
}

namespace {

// Gives ReadMoe the bytes of `source` and hands them to a walk of their codes as well.
class WalkedSource final : public MoeSource {
  public:
    explicit WalkedSource(MoeSource& source) : source_(source) {}

    // PassZeros is not overridden, so it gives 0 and holes come through here as well; zeros passed
    // unread would be missing from the walk.
    std::int64_t Read(std::span<std::uint8_t> into) override {
        const std::int64_t got = source_.Read(into);
        if (got > 0) {
            Walk(into.first(static_cast<std::size_t>(got)));
        }
        return got;
    }

    // Once the header has been read.
    MoeCodeWalk& CodeWalk() { return *walk_; }

  private:
    void Walk(std::span<const std::uint8_t> bytes) {
        if (!walk_) {
            // The header may come in parts, and what follows it in the same piece is already
            // codes.
            const std::size_t taken = std::min(bytes.size(), kMoeHeaderBytes - headerRead_);
            std::copy_n(bytes.begin(), taken, header_ + headerRead_);
            headerRead_ += taken;
            bytes = bytes.subspan(taken);
            if (headerRead_ < kMoeHeaderBytes) {
                return;
            }
            walk_.emplace(MoeHeader::Read(header_));
        }
        walk_->Feed(bytes);
    }

    MoeSource& source_;
    std::uint8_t header_[kMoeHeaderBytes] = {};
    std::size_t headerRead_ = 0;
    std::optional<MoeCodeWalk> walk_;
};

}  // namespace

ConvertResult SurveyMoe(MoeSource& source, MoeSurvey& survey) noexcept {
    const std::unique_ptr<DecodeCanvas> canvas(new (std::nothrow) DecodeCanvas);
    if (!canvas) {
        return {ConvertStatus::OutOfMemory};
    }
    WalkedSource walked(source);
    MoeHeader header;
    if (const ConvertResult read = ReadMoe(walked, *canvas, header); !read.Ok()) {
        return read;
    }
    // ReadMoe stops at the picture's end; the walk counts the rest.
    std::uint8_t piece[16 * 1024];
    for (;;) {
        // Cleared so that a source failing without a reason reports 0, not an older error.
        errno = 0;
        const std::int64_t got = walked.Read(piece);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            return {ConvertStatus::SourceUnreadable, errno};
        }
    }
    // The walk exists by now: ReadMoe gives Ok only after a whole header has gone through Read.
    walked.CodeWalk().Finish();
    survey = walked.CodeWalk().Survey();
    return {};
}

ConvertResult SurveyMoeFile(const FileAt& source, MoeSurvey& survey) noexcept {
    // The reasons are ReadMoeFile's: a file it refuses is refused here alike.
    const std::unique_ptr<DecodeCanvas> canvas(new (std::nothrow) DecodeCanvas);
    if (!canvas) {
        return {ConvertStatus::OutOfMemory};
    }
    MoeHeader header;
    if (const ConvertResult read = ReadMoeFile(source, *canvas, header); !read.Ok()) {
        return read;
    }
    // The same file once more, for its codes; a read error now counts as one then.
    SourceFile file;
    if (const ConvertResult opened = file.Open(source); !opened.Ok()) {
        return opened;
    }
    MoeCodeWalk walk(header);
    std::uint8_t piece[16 * 1024];
    std::uint64_t read = 0;
    std::size_t skip = kMoeHeaderBytes;
    // Once the picture is complete, the rest is counted by the file's size, not read.
    while (!walk.Survey().complete) {
        int error = 0;
        const std::int64_t got = file.ReadAt(piece, read, error);
        if (got < 0) {
            return {ConvertStatus::SourceUnreadable, error};
        }
        if (got == 0) {
            break;
        }
        const auto length = static_cast<std::size_t>(got);
        const std::size_t skipped = std::min(skip, length);
        walk.Feed(std::span(piece + skipped, length - skipped));
        skip -= skipped;
        read += length;
    }
    walk.Finish();
    survey = walk.Survey();
    // Feed has already counted what the last piece held past the picture. In a file of 100,000
    // bytes whose picture ends at byte 20,000, two full pieces read 32,768 and Feed counts 12,768;
    // the 67,232 unread bytes make it 80,000.
    if (survey.complete && file.Size() > read) {
        survey.bytesAfter += file.Size() - read;
    }
    return {};
}
