// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

// How a batch ended, file by file: what its last line or object says.
struct BatchSummary {
    std::size_t converted = 0;  // written, and not replaced by a later file's output
    std::size_t failed = 0;     // failure lines, replaced outputs included
    std::size_t leftAlone = 0;  // existing outputs kept by -n
};

// Where a batch tells what became of each file, in the batch's order.
class BatchReport {
  public:
    virtual ~BatchReport() = default;

    virtual void Failed(std::string_view source, std::string_view reason) = 0;
    // The output of `earlier` was replaced by that of a file later in the batch.
    virtual void Replaced(std::string_view earlier, std::string_view output,
                          std::string_view later) = 0;
    virtual void Written(std::string_view source, std::string_view destination) = 0;
    virtual void Kept(std::string_view source, std::string_view destination) = 0;
    // A folder that the batch makes (or, in a dry run, would make) for its outputs.
    virtual void FolderMade(std::string_view folder) = 0;
    // `finished` files of the batch are done.
    virtual void Progress(std::size_t finished) = 0;
    virtual void Finish(const BatchSummary& summary) = 0;
};
