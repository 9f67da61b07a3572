#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

struct BatchEntry {
    std::filesystem::path source;  // as given on the command line
    std::filesystem::path destination;
    bool replacesInput = false;  // the destination is one of the batch's own input files
};

// The files of one batch and the order they must be converted in.
struct BatchPlan {
    std::vector<BatchEntry> entries;  // in command-line order
    // Entries that share a destination, in command-line order. Each group is converted by
    // one thread from first to last, so the file later on the command line always wins.
    std::vector<std::vector<std::size_t>> groups;
};

// Names each file's BMP as the window's run does and places it in `outputFolder`, or
// beside the file when there is none.
BatchPlan PlanBatch(const std::vector<std::filesystem::path>& files,
                    const std::optional<std::filesystem::path>& outputFolder);
