// SPDX-License-Identifier: MIT
#include "ui/RunPaths.h"

#include "convert/JoinPath.h"
#include "convert/OutputName.h"

// Joins the entry's name unchanged to the source folder, and its BmpFileName form to the
// destination folder.
RunPaths PathsOf(const std::string& sourceFolder, const std::string& destinationFolder,
                 const std::string& entry) {
    return {JoinPath(sourceFolder, entry), JoinPath(destinationFolder, BmpFileName(entry))};
}
