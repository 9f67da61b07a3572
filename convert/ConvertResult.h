// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// What became of one file: Ok when the step asked for succeeded (read, encoded or written,
// as the function says). Only Ok from a conversion leaves a file at the destination.
enum class ConvertStatus {
    Ok,
    SourceNotOpened,  // missing, or no access
    SourceIsFolder,
    SourceNotRegular,  // a device, FIFO or socket
    SourceUnreadable,  // its size or its bytes could not be read
    SourceEmpty,
    SourceTooShort,  // fewer bytes than the 4-byte header
    NotAPicture,     // width or height 0, or beyond 640 × 480
    OutOfMemory,
    OutputNotCreated,  // the destination folder takes no new file, or none at that name
    TargetReadOnly,    // an existing file there that the user may not write; left as it is
    TargetIsInput,     // the file there is one that the caller keeps (an input); left as it is
    WriteFailed,       // the disk refused the bytes; an existing file there is unchanged
    Cancelled,         // given up on request before it was written
    // Pictures read to be made MOE files (bmp2moe):
    NotAPictureFile,     // neither a BMP nor a PNG file
    PictureTooLarge,     // not 1 × 1 to 640 × 480 pixels
    PictureKindNotRead,  // a BMP file with a palette, RLE, bit fields or 16 bits a pixel
    PictureTransparent,  // a PNG file with a pixel that is not fully opaque
    PictureDamaged,      // cut short or broken; `error` is libspng's code for a PNG file
};

struct ConvertResult {
    ConvertStatus status = ConvertStatus::Ok;
    int error = 0;  // the system's error number where one applies, else 0 (but PictureDamaged)

    bool Ok() const { return status == ConvertStatus::Ok; }
    friend bool operator==(const ConvertResult&, const ConvertResult&) = default;
};

// The reason in plain English, with the system's own words for `error`, for messages and
// logs of callers: "cannot open the file: Permission denied".
std::string Describe(const ConvertResult& result);
