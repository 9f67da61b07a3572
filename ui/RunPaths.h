// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Where one entry of a run is read from and written to: the folder and the entry's name
// joined (convert/JoinPath.h), the destination named by the BMP naming rule.
struct RunPaths {
    std::string source;
    std::string destination;
};

RunPaths PathsOf(const std::string& sourceFolder, const std::string& destinationFolder,
                 const std::string& entry);

// One selected entry of FileList, as the worker converts it.
struct RunEntry {
    std::string name;
    RunPaths paths;
};
