// SPDX-License-Identifier: MIT
#include "convert/platform/SourceFile.h"

#include <windows.h>

#include <algorithm>

#include "convert/platform/windows/FileInformation.h"
#include "convert/platform/windows/Utf16.h"

namespace {

HANDLE Native(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

SourceFile::~SourceFile() {
    if (Native(handle_) != INVALID_HANDLE_VALUE) {
        CloseHandle(Native(handle_));
    }
}

ConvertResult SourceFile::Open(const FileAt& source) {
    // Others may go on reading, writing, renaming or removing it, as on POSIX. Backup
    // semantics open a folder too, which is then told as one rather than as "access denied".
    const HANDLE file = CreateFileW(WindowsPath(source.path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {ConvertStatus::SourceNotOpened, static_cast<int>(GetLastError())};
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    if (GetFileType(file) != FILE_TYPE_DISK) {
        return {ConvertStatus::SourceNotRegular};  // a device (CON, NUL, a pipe)
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) {
        return {ConvertStatus::SourceUnreadable, static_cast<int>(GetLastError())};
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return {ConvertStatus::SourceIsFolder};
    }
    size_ = FileSizeOf(info);
    return {};
}

std::int64_t SourceFile::ReadAt(std::span<std::uint8_t> into, std::uint64_t offset,
                                int& error) const {
    std::size_t got = 0;
    while (got < into.size()) {
        const std::uint64_t at = offset + got;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const auto wanted = static_cast<DWORD>(std::min<std::size_t>(into.size() - got, 1 << 30));
        DWORD n = 0;
        if (!ReadFile(Native(handle_), into.data() + got, wanted, &n, &where)) {
            const DWORD failure = GetLastError();
            if (failure == ERROR_HANDLE_EOF) {
                break;
            }
            error = static_cast<int>(failure);
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    return static_cast<std::int64_t>(got);
}

// Windows tells a sparse file's ranges only through a control call of NTFS's own; the
// zeros of its holes are read as any others.
std::optional<std::uint64_t> SourceFile::DataFrom(std::uint64_t) const {
    return std::nullopt;
}

std::uint64_t SourceFile::HoleFrom(std::uint64_t) const {
    return size_;
}
