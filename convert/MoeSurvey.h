// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "ConvertResult.h"
#include "FileAt.h"
#include "MoeDecoder.h"
#include "MoeReading.h"

// What a MOE file holds, told without decoding it: its codes are walked from the header
// (see MoeDecoder.h) up to the one that puts out the picture's last pixel, width × height
// pixels in all for a picture that fits the canvas.
struct MoeSurvey {
    MoeHeader header;
    std::uint64_t codes = 0;       // codes begun, a code cut by the file's end included
    bool complete = false;         // the codes reach the picture's last pixel
    bool overshoots = false;       // the code that completes it puts out pixels past it
    std::uint64_t bytesAfter = 0;  // after the code that completes the picture
};

// Walks a file's codes fed in pieces of any size, keeping only a few counts.
class MoeCodeWalk {
  public:
    explicit MoeCodeWalk(MoeHeader header)
        : pixelsLeft_(std::uint64_t{header.width} * header.height) {
        survey_.header = header;
    }
    // The bytes after the header, in order.
    void Feed(std::span<const std::uint8_t> piece);
    // The file has ended: the whole pixels of a copy it cuts are put out all the same.
    void Finish();
    const MoeSurvey& Survey() const { return survey_; }

  private:
    MoeSurvey survey_;
    std::uint64_t pixelsLeft_;
    std::uint64_t codeBytesLeft_ = 0;  // of the code under way
    std::uint64_t codeBytesRead_ = 0;  // of the code under way, its first byte not counted
    std::uint64_t codePixels_ = 0;     // that the code under way puts out
    bool copy_ = false;                // the code under way is a copy
};

// Surveys the MOE file `source`, read in pieces of a fixed size to its end. Ok when
// its header is that of a picture that fits the canvas (`survey` then filled in), else why
// not, with ConvertFile's reasons for the same file. Never throws.
ConvertResult SurveyMoeFile(const FileAt& source, MoeSurvey& survey) noexcept;

// Surveys what `source` gives, read once to its end: read as a conversion reads it (ReadMoe,
// so a source it refuses is refused alike, for the same reason) while its codes are walked.
// For sources that cannot be read twice, standard input. Never throws.
ConvertResult SurveyMoe(MoeSource& source, MoeSurvey& survey) noexcept;
