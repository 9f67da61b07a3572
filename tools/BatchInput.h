// SPDX-License-Identifier: MIT
#pragma once

#include <dirent.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"

// One thing a batch meets, in the order it meets them: a file to convert, or a name that
// gets a failure line of its own (a folder that cannot be read, say).
struct BatchInput {
    std::filesystem::path source;        // as given, or a folder given joined with the rest
    std::filesystem::path outputFolder;  // where its output goes; empty: the current folder
    std::filesystem::path below;         // not empty: outputFolder is -o DIR / below, maybe missing
    std::string failure;                 // not empty: nothing to convert, only this to say
};

// The files of a batch, one at a time, so that memory stays the same however many there
// are: the command line's files, then the names read from the list, each folder among
// them walked when recursive. A walk goes through one folder's MOE files in name order,
// then into its sub-folders in name order; symbolic links to folders are not followed
// below the folder given.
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
    std::vector<std::filesystem::path> TakeClosedOutputFolders();

  private:
    struct Folder {
        std::filesystem::path path;      // as it is shown
        std::filesystem::path relative;  // below the folder given
        std::vector<std::string> files;  // sorted, still to come
        std::vector<std::string> folders;
        std::size_t nextFile = 0;
        std::size_t nextFolder = 0;
        bool last = false;  // the walk is the batch's last input: no later one comes here
    };

    std::optional<BatchInput> Named(std::filesystem::path name, bool checked);
    std::optional<BatchInput> Enter(const std::filesystem::path& path,
                                    const std::filesystem::path& relative);
    BatchInput FileInput(const std::filesystem::path& source, const Folder* in) const;
    std::filesystem::path OutputFolder(const Folder& folder) const;
    std::optional<std::string> NextListName();
    int ReadMore();

    const BatchOptions& options_;
    bool (*isSourceName_)(std::string_view);
    int list_;
    const std::atomic<bool>& stop_;
    std::size_t nextArgument_ = 0;
    std::vector<Folder> walk_;  // the folders entered, innermost last
    bool lastWalk_ = false;     // the walk under way is the batch's last input
    std::vector<std::filesystem::path> closed_;
    std::vector<char> buffer_;  // read from the list, not yet taken
    std::size_t taken_ = 0;
    bool listEnded_ = false;
    bool listDone_ = false;
    int listError_ = 0;  // why the list stopped early, until reported
};
