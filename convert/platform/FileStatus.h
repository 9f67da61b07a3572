// SPDX-License-Identifier: MIT
#pragma once

#include "convert/FileAt.h"

// What stands at a name.
enum class FileKind { Regular, Folder, Link, Other };

struct FileStatus {
    FileId id;
    FileKind kind = FileKind::Other;
    std::uint64_t links = 1;  // names the file has (hard links)
};

// Looks at what stands at `file`: a symbolic link itself (Windows: any reparse point), or,
// with `followLinks`, what it leads to. 0 with `status` filled in, else the system's error.
int LookAt(const FileAt& file, bool followLinks, FileStatus& status);

// Whether `error` says that nothing stands at the name (or at a folder on its way).
bool IsMissing(int error);
