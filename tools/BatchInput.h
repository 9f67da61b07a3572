// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"
#include "NameList.h"
#include "SourceFolders.h"
#include "TreeWalk.h"

// The files of a batch, one at a time, so that memory stays the same however many there
// are: the command line's files, then the names read from the list, each folder among
// them walked when recursive (TreeWalk).
class InputStream {
  public:
    // A walk takes the files whose names `isSourceName` accepts. The descriptor `list`,
    // when not -1, is read after the command line's files and stays the caller's. Once
    // `stop` is set the list is read no further, even while it waits for a writer (a pipe).
    InputStream(const BatchOptions& options, bool (*isSourceName)(std::string_view), int list,
                const std::atomic<bool>& stop);
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    std::optional<BatchInput> Next();
    // The output folders that no input to come writes into, since the last call: those of
    // the folders that a walk has passed, when nothing else follows the walk.
    std::vector<FileId> TakeClosedOutputFolders();

  private:
    std::optional<BatchInput> Named(std::string name, bool checked);
    BatchInput FileInput(std::string source);

    const BatchOptions& options_;
    std::shared_ptr<const OpenFolder> outputFolder_;  // -o DIR, held open from the start
    std::size_t nextArgument_ = 0;
    std::optional<NameList> list_;
    SourceFolders sourceFolders_;
    TreeWalk walk_;
};
