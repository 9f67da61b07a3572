// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "convert/FileAt.h"
#include "convert/platform/FileStatus.h"

// How a folder is opened.
enum class FolderUse {
    List,        // to read its names; a link given by name is followed
    ListNoLink,  // the same, but a link (or what is no folder) is not entered: kNotAFolder
    Hold,        // only held, for the files written into it
    HoldNoLink,  // the same, but a link is not followed (the system's error)
};

// Whether a file in a held folder is looked up by its own name in that folder (POSIX's *at
// calls), rather than by its whole path (Windows).
extern const bool kLooksUpInHeldFolders;

// OpenFolderAt's answer for a name that is a link or no folder where none is entered.
inline constexpr int kNotAFolder = -1;

// Opens the folder `folder` for `use`: 0 with `opened` set, kNotAFolder, or the system's
// error.
int OpenFolderAt(const FileAt& folder, FolderUse use, std::shared_ptr<const OpenFolder>& opened);

// One name of a folder (never "." or ".."), and what stands there; a link is Link.
struct FolderEntry {
    std::string name;
    FileKind kind = FileKind::Other;
};

// Calls `each` with the names of `folder` (opened for listing, its path `path`), in the
// system's order, until it returns false: 0, or the system's error that cut the list short.
int ListFolder(const OpenFolder& folder, const std::string& path,
               const std::function<bool(const FolderEntry&)>& each);

// Makes the folder `folder` (0777 less the umask on POSIX, the parent's permissions on
// Windows): 0, or the system's error (IsAlreadyThere when a file or folder has the name).
int MakeFolder(const FileAt& folder);
bool IsAlreadyThere(int error);
// The system's error when the folder `folder` cannot take new files: missing, no folder
// (the error "not a folder"), or not writable by the user (POSIX; Windows tells that only
// when a file is made); 0 when it can.
int FolderProblem(const FileAt& folder);

// A walk holds descriptors for each level of a tree: the limit on open files is raised as
// far as the system lets this process (POSIX's soft limit; Windows has none to raise).
void RaiseOpenFileLimit();
