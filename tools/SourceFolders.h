// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "convert/FileAt.h"

// Files named by their whole paths (the command line's, a list's), found instead by their
// own names in their folder held open while a run of them shares it: every call that takes
// a path looks up each part of it, about a fifth of an lstat of /dev/shm/x/in/p.moe. The
// folder is opened once a few files in a row are in it, so that files scattered over many
// folders cost no more than before. A path without a folder part, or one whose folder cannot
// be opened, stays a path: its own calls tell what is wrong. (On Windows, which looks every
// name up by its whole path, every path stays one.)
class SourceFolders {
  public:
    FileAt Locate(std::string path);

  private:
    std::string folder_;   // the folder part of the last path
    std::size_t run_ = 0;  // paths in a row with that folder part
    std::shared_ptr<const OpenFolder> held_;
};
