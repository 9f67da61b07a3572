// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: folders on disk as the pickers read them. Names are the bytes the
// file system gives, so a path built from them opens the same file.

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vcl {

// `path` as a full path without "." or ".." parts, ending in "/" only when it is "/"; "" stays
// "" (no folder).
std::string NormalFolder(const std::string& path);

// The names of the folder's sub-folders, without hidden ones (names beginning with "."),
// sorted by name ignoring letter case; nothing when the folder cannot be read.
std::optional<std::vector<std::string>> ReadSubFolders(const std::string& folder);

// The names of the folder's plain files that match `mask` ("*" any run of characters, "?" one;
// letter case ignored), without hidden ones, sorted by name ignoring letter case; nothing when
// the folder cannot be read.
std::optional<std::vector<std::string>> ReadFiles(const std::string& folder,
                                                  const std::string& mask);

// A folder's sub-folders and plain files, each as ReadSubFolders and ReadFiles (mask "*") give.
struct FolderListing {
    std::vector<std::string> subFolders;
    std::vector<std::string> files;
};

// The start folder (vcl/internal/DriveTable.h) read once for all the pickers that start there
// while a form is built; nothing when it cannot be read. Kept until the event loop next turns,
// so a later look at the folder reads it afresh; a picker may keep what it shows for longer.
std::shared_ptr<const FolderListing> StartListing();

// Whether the file name `name` matches `mask` ("*" any run of characters, "?" one; letter case
// ignored), as fnmatch with FNM_CASEFOLD judges it.
bool MatchesMask(const char* name, const std::string& mask);

// The places in `names` of those that match `mask`, in their order.
std::vector<std::uint32_t> Matching(const std::vector<std::string>& names, const std::string& mask);

// The message of the Exception raised for a folder that cannot be entered.
std::string CannotEnter(const std::string& folder);

}  // namespace vcl
