// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>

#include "convert/FileAt.h"

// What the file of `info` is: its volume's serial number and its 64-bit file index.
inline FileId FileIdOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// The file's size in 64 bits.
inline std::uint64_t FileSizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
}

// What stands at `path` (a Windows path): a reparse point itself, or with `followLinks` what it
// leads to. 0 with `info` and `disk` (a file of a disk, not a device) filled in, else the
// system's error. Opened with no access, so whoever holds it open does not stand in the way.
DWORD InformationAt(const std::wstring& path, bool followLinks, BY_HANDLE_FILE_INFORMATION& info,
                    bool& disk);
