// SPDX-License-Identifier: MIT
#include "convert/platform/FileStatus.h"

#include <windows.h>

#include "convert/platform/windows/FileInformation.h"
#include "convert/platform/windows/Utf16.h"

// Finds out what stands at a path by opening it without access rights and asking the handle.
// LookAt turns the answer into an identity, a link count and a kind; IsMissing sorts the error
// codes it returns.
DWORD InformationAt(const std::wstring& path, bool followLinks, BY_HANDLE_FILE_INFORMATION& info,
                    bool& disk) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened.
    const HANDLE handle = CreateFileW(
        path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    // The error is taken at once, as the calls below may overwrite it.
    const DWORD error = GetFileInformationByHandle(handle, &info) ? 0 : GetLastError();
    disk = GetFileType(handle) == FILE_TYPE_DISK;
    CloseHandle(handle);
    return error;
}

int LookAt(const FileAt& file, bool followLinks, FileStatus& status) {
    BY_HANDLE_FILE_INFORMATION info{};
    bool disk = false;
    if (const DWORD error = InformationAt(WindowsPath(file.path), followLinks, info, disk);
        error != 0) {
        return static_cast<int>(error);
    }
    // Reached only on success: after an error `status` is left as it was.
    status.id = FileIdOf(info);
    status.links = info.nNumberOfLinks;
    // The order matters: a link to a folder carries both attributes and must count as a link, so
    // the reparse point is tested first.
    status.kind = !disk                                                  ? FileKind::Other
                  : info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT ? FileKind::Link
                  : info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY     ? FileKind::Folder
                                                                         : FileKind::Regular;
    return 0;
}

bool IsMissing(int error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
