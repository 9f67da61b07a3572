// SPDX-License-Identifier: MIT
#include <windows.h>

#include "convert/FileAt.h"
#include "convert/platform/windows/FileInformation.h"

// Takes over an open folder handle: the constructor records the folder's volume and file index as
// its identity, and the destructor closes it.
OpenFolder::OpenFolder(std::intptr_t handle) : handle_(handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle_), &info)) {
        id_ = FileIdOf(info);
    }
}

OpenFolder::~OpenFolder() {
    // CreateFileW reports failure by this value, not by null.
    if (reinterpret_cast<HANDLE>(handle_) != INVALID_HANDLE_VALUE) {
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}
