// SPDX-License-Identifier: MIT
#include "convert/MoePicture.h"

#include <new>

#include "convert/MoeFile.h"

bool PlausibleMoeHeader(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kMoeHeaderBytes && MoeHeader::Read(bytes.data()).FitsCanvas();
}

ConvertResult DecodePicture(std::span<const std::uint8_t> file, MoePicture& picture) noexcept {
    if (file.empty()) {
        return {ConvertStatus::SourceEmpty};
    }
    if (file.size() < kMoeHeaderBytes) {
        return {ConvertStatus::SourceTooShort};
    }
    const MoeHeader header = MoeHeader::Read(file.data());
    if (!header.FitsCanvas()) {
        return {ConvertStatus::NotAPicture};
    }
    picture.canvas.reset(new (std::nothrow) DecodeCanvas{});
    if (!picture.canvas) {
        return {ConvertStatus::OutOfMemory};
    }
    DecodeMoe(file, *picture.canvas);
    picture.width = header.width;
    picture.height = header.height;
    return {};
}

ConvertResult ReadPicture(const std::filesystem::path& source, MoePicture& picture,
                          const std::atomic<bool>* abandon) noexcept {
    picture.canvas.reset(new (std::nothrow) DecodeCanvas);
    if (!picture.canvas) {
        return {ConvertStatus::OutOfMemory};
    }
    MoeHeader header;
    const ConvertResult result = ReadMoeFile(source, *picture.canvas, header, abandon);
    if (!result.Written()) {
        picture.canvas.reset();
        return result;
    }
    picture.width = header.width;
    picture.height = header.height;
    return result;
}
