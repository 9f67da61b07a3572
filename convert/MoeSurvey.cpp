// SPDX-License-Identifier: MIT
#include "MoeSurvey.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "MoeFile.h"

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

ConvertResult SurveyMoeFile(const std::filesystem::path& source, MoeSurvey& survey) noexcept {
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
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(source.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) {
        return {ConvertStatus::SourceNotOpened, errno};
    }
    MoeCodeWalk walk(header);
    std::uint8_t piece[16 * 1024];
    std::uint64_t read = 0;
    std::size_t skip = kMoeHeaderBytes;
    // Once the picture is complete, the rest is counted by the file's size, not read.
    for (std::size_t got;
         !walk.Survey().complete && (got = std::fread(piece, 1, sizeof piece, file.get())) > 0;) {
        const std::size_t skipped = std::min(skip, got);
        walk.Feed(std::span(piece + skipped, got - skipped));
        skip -= skipped;
        read += got;
    }
    if (std::ferror(file.get())) {
        return {ConvertStatus::SourceUnreadable, errno};
    }
    walk.Finish();
    survey = walk.Survey();
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(source, error);
    if (!error && survey.complete && size > read) {
        survey.bytesAfter += size - read;
    }
    return {};
}
