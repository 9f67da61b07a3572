// SPDX-License-Identifier: MIT
#include "convert/MoePicture.h"

#include <new>

#include "convert/MoeFile.h"

namespace {

// Takes a canvas for `picture` and reads into it with `read(canvas, header)`; the picture
// keeps it only when the reading gave one.
template <typename Read>
ConvertResult ReadInto(MoePicture& picture, const Read& read) noexcept {
    // Not value-initialised: the reading clears the rows it reads into, no more.
    picture.canvas.reset(new (std::nothrow) DecodeCanvas);
    if (!picture.canvas) {
        return {ConvertStatus::OutOfMemory};
    }
    MoeHeader header;
    const ConvertResult result = read(*picture.canvas, header);
    if (!result.Ok()) {
        picture.canvas.reset();
        return result;
    }
    picture.width = header.width;
    picture.height = header.height;
    return result;
}

}  // namespace

ConvertResult ReadPicture(const FileAt& source, MoePicture& picture,
                          const std::atomic<bool>* abandon) noexcept {
    return ReadInto(picture, [&](DecodeCanvas& canvas, MoeHeader& header) {
        return ReadMoeFile(source, canvas, header, ViewerReading(abandon));
    });
}

ConvertResult ReadPicture(MoeSource& source, MoePicture& picture) noexcept {
    return ReadInto(picture, [&](DecodeCanvas& canvas, MoeHeader& header) {
        return ReadMoe(source, canvas, header, ViewerReading());
    });
}
