// SPDX-License-Identifier: MIT
#include "ui/OpenPaths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "convert/MoeName.h"

namespace fs = std::filesystem;

namespace {

// A full path without "." or ".." parts and without a trailing separator (but "/").
std::string FullPath(const fs::path& path) {
    std::error_code error;
    fs::path full = fs::absolute(path, error).lexically_normal();
    // The normal form of "/g/ev/" keeps its last separator and has an empty file name; its parent
    // is "/g/ev". Without this step the comparison of folders as strings would miss a match.
    if (full.has_relative_path() && !full.has_filename()) {
        full = full.parent_path();
    }
    return full.string();
}

}  // namespace

// The first path that counts fixes the folder; later ones can only add names from it. "/g/a.moe",
// "/h/b.moe", "/g/c.moe" give "/g" with a.moe and c.moe.
std::optional<FolderToOpen> ChooseFolderToOpen(const std::vector<std::string>& paths) {
    std::optional<FolderToOpen> open;
    for (const std::string& path : paths) {
        std::error_code error;
        // With the error code, a missing path throws nothing: it is neither folder nor regular
        // file and is passed over.
        const fs::file_status status = fs::status(path, error);
        if (fs::is_directory(status)) {
            if (!open) {
                open = FolderToOpen{FullPath(path), {}};
            }
            continue;
        }
        const fs::path file = FullPath(path);
        const std::string name = file.filename().string();
        if (!fs::is_regular_file(status) || !IsMoeFileName(name)) {
            continue;
        }
        const std::string folder = file.parent_path().string();
        if (!open) {
            open = FolderToOpen{folder, {}};
        }
        if (open->folder == folder) {
            open->names.insert(name);
        }
    }
    return open;
}
