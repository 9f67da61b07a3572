// SPDX-License-Identifier: MIT
#include "MoeSurvey.h"

#include <algorithm>
#include <memory>
#include <new>

#include "MoeFile.h"
#include "convert/platform/SourceFile.h"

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
            survey_.overshoots = codePixels_ > pixelsLeft_;
            pixelsLeft_ -= std::min(pixelsLeft_, codePixels_);
            survey_.complete = pixelsLeft_ == 0;
        }
    }
}

void MoeCodeWalk::Finish() {
    if (!survey_.complete && copy_ && codeBytesLeft_ > 0) {
        survey_.complete = codeBytesRead_ / kPixelBytes >= pixelsLeft_;
    }
}

ConvertResult SurveyMoeFile(const FileAt& source, MoeSurvey& survey) noexcept {
    // The reasons are ReadMoeFile's: a file it refuses is refused here alike.
    const std::unique_ptr<DecodeCanvas> canvas(new (std::nothrow) DecodeCanvas);
    if (!canvas) {
        return {ConvertStatus::OutOfMemory};
    }
    MoeHeader header;
    if (const ConvertResult read = ReadMoeFile(source, *canvas, header); !read.Written()) {
        return read;
    }
    // The same file once more, for its codes; a read error now counts as one then.
    SourceFile file;
    if (const ConvertResult opened = file.Open(source); !opened.Written()) {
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
    if (survey.complete && file.Size() > read) {
        survey.bytesAfter += file.Size() - read;
    }
    return {};
}
