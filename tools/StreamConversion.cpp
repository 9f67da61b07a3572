// SPDX-License-Identifier: MIT
#include "StreamConversion.h"

#include <memory>
#include <new>

#include "convert/MoeFile.h"
#include "convert/PictureFile.h"
#include "convert/platform/Streams.h"

namespace {

// Runs one conversion in which "-" as a name selects a standard stream. Both functions read the
// whole picture first, return at once if that fails, and only then pass a sink to the writer:
// WriteStandardOutput for "-", ReplaceFile for any other name. The two sinks share a signature, so
// the writers need not know where the bytes go.
constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

// Writes every piece to standard output, however the stream splits the writes.
ConvertResult WriteStandardOutput(const OutputFile&, std::span<iovec> pieces) {
    // A non-zero error is kept in the result beside WriteFailed, so the caller can tell the cause.
    if (const int error = WriteStream(kStandardOutput, pieces); error != 0) {
        return {ConvertStatus::WriteFailed, error};
    }
    return {};
}

}  // namespace

ConvertResult ConvertThroughStreams(const std::filesystem::path& source,
                                    const std::filesystem::path& destination,
                                    const std::atomic<bool>* abandon,
                                    PictureWriter write) noexcept {
    try {
        // The nothrow form gives null instead of throwing, hence the test below.
        const std::unique_ptr<DecodeCanvas> canvas(new (std::nothrow) DecodeCanvas);
        if (!canvas) {
            return {ConvertStatus::OutOfMemory};
        }
        MoeHeader header;
        const ConvertResult read = source == "-"
                                       ? ReadMoeStream(kStandardInput, *canvas, header, abandon)
                                       : ReadMoeFile(source, *canvas, header, abandon);
        if (!read.Ok()) {
            return read;
        }
        return write(destination, *canvas, header,
                     destination == "-" ? WriteStandardOutput : ReplaceFile);
    } catch (const std::bad_alloc&) {
        // An exception leaving a noexcept function would end the program, so failed allocations
        // become a result here.
        return {ConvertStatus::OutOfMemory};
    }
}

ConvertResult ConvertPictureThroughStreams(const std::filesystem::path& source,
                                           const std::filesystem::path& destination,
                                           const std::atomic<bool>* abandon) noexcept {
    try {
        RgbPicture picture;
        const ConvertResult read = source == "-" ? ReadPictureStream(kStandardInput, picture)
                                                 : ReadPictureFile(source, picture);
        if (!read.Ok()) {
            return read;
        }
        // The abandon flag is first used here; the picture reading above does not take it.
        return WriteMoe(picture, destination, abandon,
                        destination == "-" ? WriteStandardOutput : ReplaceFile);
    } catch (const std::bad_alloc&) {
        return {ConvertStatus::OutOfMemory};
    }
}
