// SPDX-License-Identifier: MIT
#include "SourceFolders.h"

#include <string_view>
#include <utility>

#include "convert/platform/Folders.h"
#include "convert/platform/PathSeparator.h"

namespace {

// Files in a row in one folder before it is opened: two calls (open, and the look at what
// it is) for the parts of their paths that each of them no longer looks up.
constexpr std::size_t kRun = 8;

}  // namespace

FileAt SourceFolders::Locate(std::string path) {
    const std::size_t slash = kLooksUpInHeldFolders ? LastSeparator(path) : std::string::npos;
    if (slash == std::string::npos || slash + 1 == path.size()) {
        return FileAt(std::move(path));
    }
    const std::string_view folder = std::string_view(path).substr(0, slash == 0 ? 1 : slash);
    if (folder != folder_) {
        folder_ = folder;
        run_ = 0;
        held_.reset();
    }
    if (++run_ == kRun) {
        OpenFolderAt(FileAt(folder_), FolderUse::Hold, held_);  // none when it cannot be
    }
    return held_ ? FileAt(std::move(path), held_) : FileAt(std::move(path));
}
