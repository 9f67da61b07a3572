// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

// What the window opens for paths from its command line or dropped on it: a folder as the
// source and the destination, and which of its MOE files to select.
struct FolderToOpen {
    std::string folder;           // a full path
    std::set<std::string> names;  // bare file names in it
    bool operator==(const FolderToOpen&) const = default;
};

// The first path that counts decides the folder: a folder itself, or the folder of a MOE file
// (a plain file whose name is a MOE file name, convert/MoeName.h). The
// further MOE files of that folder are selected. Everything else is passed over: paths that do
// not exist, other files, further folders and files in other folders. Nothing when no path
// counts. Relative paths are taken from the current folder.
std::optional<FolderToOpen> ChooseFolderToOpen(const std::vector<std::string>& paths);
