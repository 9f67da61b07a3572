// SPDX-License-Identifier: MIT
#include "ConvertResult.h"

#include <spng.h>

#include <string_view>

#include "convert/platform/ErrorText.h"

namespace {

// The texts are literals, so the returned view stays valid after the call. The switch has no
// default, which lets a compiler that checks enum switches point out a status added without a text
// here.
std::string_view Reason(ConvertStatus status) {
    switch (status) {
        case ConvertStatus::Ok:
            return "converted";
        case ConvertStatus::SourceNotOpened:
            return "cannot open the file";
        case ConvertStatus::SourceIsFolder:
            return "is a folder";
        case ConvertStatus::SourceNotRegular:
            return "not a regular file";
        case ConvertStatus::SourceUnreadable:
            return "cannot read the file";
        case ConvertStatus::SourceEmpty:
            return "the file is empty";
        case ConvertStatus::SourceTooShort:
            return "the file is too short for a MOE header";
        case ConvertStatus::NotAPicture:
            return "not a MOE picture of 1x1 to 640x480 pixels";
        case ConvertStatus::OutOfMemory:
            return "out of memory";
        case ConvertStatus::OutputNotCreated:
            return "cannot create the output file";
        case ConvertStatus::TargetReadOnly:
            return "the existing file is read-only";
        case ConvertStatus::TargetIsInput:
            return "the output file would replace one of the input files";
        case ConvertStatus::WriteFailed:
            return "writing the output file failed";
        case ConvertStatus::Cancelled:
            return "stopped before the output was written";
        case ConvertStatus::NotAPictureFile:
            return "neither a BMP nor a PNG file";
        case ConvertStatus::PictureTooLarge:
            return "the picture is not 1x1 to 640x480 pixels";
        case ConvertStatus::PictureKindNotRead:
            return "a BMP file of a kind not read (only uncompressed 24- and 32-bit ones are: "
                   "no palette, RLE, bit fields or 16 bits a pixel)";
        case ConvertStatus::PictureTransparent:
            return "the PNG file has pixels that are not fully opaque";
        case ConvertStatus::PictureDamaged:
            return "the picture file is damaged or cut short";
    }
    // Reached only by a value that matches no enumerator.
    return "unknown result";
}

}  // namespace

// Starts from the status's fixed text and adds the words for `error` only when it is not 0:
// {SourceEmpty, 0} gives just "the file is empty". The status decides which table of errors the
// number is looked up in.
std::string Describe(const ConvertResult& result) {
    std::string text(Reason(result.status));
    // The read-only target says all there is; "Permission denied" would only repeat it.
    // libspng's own words for a broken PNG file.
    if (result.status == ConvertStatus::PictureDamaged) {
        // This number must not reach ErrorText below, which would read it as a system error and
        // add unrelated words, hence the early return. With 0 the reason stands alone.
        if (result.error != 0) {
            text += ": ";
            text += spng_strerror(result.error);
        }
        return text;
    }
    // SourceUnreadable with EIO gives "cannot read the file: " and the system's words;
    // TargetReadOnly with EACCES stays "the existing file is read-only".
    if (result.error != 0 && result.status != ConvertStatus::TargetReadOnly) {
        text += ": ";
        text += ErrorText(result.error);
    }
    return text;
}
