// SPDX-License-Identifier: MIT
#include "convert/platform/Folders.h"

#include <windows.h>

#include "convert/platform/windows/Utf16.h"

// Opens, lists, makes and checks folders by their full paths. OpenFolderAt holds a folder open
// through a shared OpenFolder, and ListFolder then goes by the path alone, not by that handle.
// Results are 0 or a system error, except for kNotAFolder, and IsAlreadyThere sorts the errors
// that MakeFolder returns.
const bool kLooksUpInHeldFolders = false;

int OpenFolderAt(const FileAt& folder, FolderUse use, std::shared_ptr<const OpenFolder>& opened) {
    // Without leave to delete, the folder cannot be renamed or removed while it is held:
    // what its path names stays this folder.
    const bool noLink = use == FolderUse::ListNoLink || use == FolderUse::HoldNoLink;
    // With the reparse flag a link is opened itself and can be refused below; without it, the
    // folder it leads to is opened.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (noLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE handle =
        CreateFileW(WindowsPath(folder.path).c_str(), FILE_LIST_DIRECTORY,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return static_cast<int>(GetLastError());
    }
    // Owned from here on, so each return below closes the handle.
    auto held = std::make_shared<const OpenFolder>(reinterpret_cast<std::intptr_t>(handle));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        return static_cast<int>(GetLastError());
    }
    const bool link = info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    // `opened` is set only after this test. ListNoLink gets its own code, so its caller can tell a
    // link or a file from a system error.
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (link && noLink)) {
        return use == FolderUse::ListNoLink ? kNotAFolder : ERROR_DIRECTORY;
    }
    opened = std::move(held);
    return 0;
}

int ListFolder(const OpenFolder&, const std::string& path,
               const std::function<bool(const FolderEntry&)>& each) {
    std::wstring pattern = WindowsPath(path);
    if (!pattern.ends_with(L'\\')) {
        pattern += L'\\';
    }
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    // FindExInfoBasic leaves out the short 8.3 names, which are not used here.
    const HANDLE search =
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                         FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(error);  // no names at all
    }
    FolderEntry entry;
    do {
        const std::wstring_view name = found.cFileName;
        // The folder itself and its parent are skipped, else a caller that descends would never
        // finish; `continue` still runs the FindNextFileW in the loop's condition.
        if (name == L"." || name == L"..") {
            continue;
        }
        entry.name = Utf8FromUtf16(name);
        // A link to a folder is reported as a link, as its reparse attribute is tested first.
        entry.kind = found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT ? FileKind::Link
                     : found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY   ? FileKind::Folder
                                                                           : FileKind::Regular;
        // The callback ends the listing by returning false, which counts as success.
        if (!each(entry)) {
            FindClose(search);
            return 0;
        }
    } while (FindNextFileW(search, &found));
    // Read before FindClose, which may change it. ERROR_NO_MORE_FILES is the normal end of a
    // listing.
    const DWORD error = GetLastError();
    FindClose(search);
    return error == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(error);
}

int MakeFolder(const FileAt& folder) {
    return CreateDirectoryW(WindowsPath(folder.path).c_str(), nullptr)
               ? 0
               : static_cast<int>(GetLastError());
}

bool IsAlreadyThere(int error) {
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

// Returns 0 for a folder, ERROR_DIRECTORY for something else of that name, or the error of the
// look-up.
int FolderProblem(const FileAt& folder) {
    const DWORD attributes = GetFileAttributesW(WindowsPath(folder.path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return static_cast<int>(GetLastError());
    }
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? 0 : ERROR_DIRECTORY;
}

void RaiseOpenFileLimit() {}
