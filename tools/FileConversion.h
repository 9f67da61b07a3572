// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/ConvertResult.h"
#include "convert/ReplaceFile.h"

// The size of a picture a file holds, for machine-readable reports.
struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// What one front end of the batch code converts: all that the input walk, the plan, the
// run and the reports know of its files. moe2bmp converts MOE files to BMP or PNG files;
// another front end (pictures to MOE files, say) gives its own rule, suffix and functions
// and gets the same naming, output folders, -r, -n, -j, -v/-q, --json, --dry-run and exit
// statuses.
struct FileConversion {
    std::string program;                          // "moe2bmp": begins every line it prints
    bool (*isSourceName)(std::string_view name);  // the files a walk (-r) converts
    std::string outputSuffix;                     // ".bmp"
    // Converts `source` into `destination`, replacing it only once complete; gives up when
    // `abandon` is set (Cancelled). Never throws.
    ConvertResult (*convert)(const FileAt& source, const OutputFile& destination,
                             const std::atomic<bool>* abandon) noexcept;
    // The one conversion of a command line where `source` or `destination` is "-", a
    // standard stream (see ConvertThroughStreams).
    ConvertResult (*convertStreams)(const std::filesystem::path& source,
                                    const std::filesystem::path& destination,
                                    const std::atomic<bool>* abandon) noexcept;
    // The size of the picture in `source`, when it can be told.
    std::optional<PictureSize> (*pictureSize)(const std::filesystem::path& source);
    // The threads a batch of `inputs` converts with on `cores` cores when -j is not given.
    unsigned (*defaultThreads)(const std::vector<std::string>& inputs, unsigned cores);
};
