// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: the drives the pickers share, and each drive's current folder
// (vcl/Drives.h). For the window's thread only.

#include <string>
#include <vector>

#include "vcl/Drives.h"

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

namespace vcl {

// The drives, sorted by root.
const std::vector<TDrive>& Drives();
// The folder the process started in, as a full path.
const std::string& StartFolder();
// The root of the drive that holds `folder` (a full path), or "" when no drive does.
std::string DriveOf(const std::string& folder);
// The folder that drive `root` remembers; its root if nothing was entered there yet.
std::string CurrentFolderOf(const std::string& root);
// Makes `folder` the current folder of its drive.
void RememberFolder(const std::string& folder);

}  // namespace vcl
