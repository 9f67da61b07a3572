// SPDX-License-Identifier: MIT
#include "ui/RunPaths.h"

#include "convert/OutputName.h"

namespace {

std::string Join(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') {
        return folder + name;
    }
    return folder + '/' + name;
}

}  // namespace

RunPaths PathsOf(const std::string& sourceFolder, const std::string& destinationFolder,
                 const std::string& entry) {
    return {Join(sourceFolder, entry), Join(destinationFolder, BmpFileName(entry))};
}
