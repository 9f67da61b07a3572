// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "BatchInput.h"
#include "CommandLine.h"
#include "FileConversion.h"

// One output file of a batch under every spelling that names it, whose outcome the batch
// remembers while it runs.
struct OutputRecord {
    struct Name {
        std::string name;       // the exact file name; others differ from it only in letter case
        bool existed = false;   // there before the batch began (what -n leaves alone)
        std::string writtenBy;  // the source whose picture is there now; empty: none yet
    };
    std::vector<Name> names;
    std::uint32_t folder = 0;
    std::uint64_t lastEntry = 0;  // the run's: the last entry planned to write here; 0: none
};

// What the batch does with one input.
struct PlannedFile {
    enum class Action { Convert, Skip, Fail };
    Action action = Action::Fail;
    std::filesystem::path source;
    std::filesystem::path destination;
    std::string failure;                   // Fail: the reason
    std::vector<std::string> foldersMade;  // made for this file (in a dry run: to make)
    OutputRecord* output = nullptr;        // Convert and Skip
    std::size_t name = 0;                  // of output->names
};

// An earlier file whose picture a later one replaced.
struct Replacement {
    std::string earlier;      // its source
    std::string destination;  // its output
};

// Names each input's output and decides what to do with it, one input at a time in the
// batch's order, keeping only a small record per output file for the rest of the batch.
// Outputs are told apart by their folder (however it is spelled) and their name; names that
// differ only in letter case are kept apart too, unless the file system shows them to be
// one file. In a dry run nothing is made: the folders that would be are told instead.
class BatchPlanner {
  public:
    BatchPlanner(const BatchOptions& options, const FileConversion& conversion);

    PlannedFile Plan(const BatchInput& input);

    // The file was converted (`written`) or failed, in the batch's order; returns the
    // earlier files whose pictures it replaced.
    std::vector<Replacement> Finished(const PlannedFile& file, bool written);
    // Everything about `file` has been shown (after Finished, for a conversion).
    void Reported(const PlannedFile& file);
    // No input after this one writes into `outputFolder`: its records go once its files
    // are reported, so that memory follows the largest folder, not the whole batch.
    void Close(const std::filesystem::path& outputFolder);

  private:
    struct FolderOutputs {
        std::unordered_map<std::string, OutputRecord> records;  // by folded name
        std::size_t unreported = 0;  // planned files with a record here, not yet reported
        bool closed = false;
    };

    const OutputRecord::Name* Find(std::uint32_t folder, const std::string& name) const;
    std::uint32_t FolderOf(const std::filesystem::path& folder);
    std::string MakeFolders(const std::filesystem::path& root, const std::filesystem::path& below,
                            std::vector<std::string>& made);
    std::string InputKey(const std::filesystem::path& file);
    std::string OutputName(std::string_view sourceName) const;

    NameRule naming_;
    std::string suffix_;
    std::optional<std::filesystem::path> outputFile_;
    bool noClobber_;
    bool dryRun_;
    std::filesystem::path outputRoot_;                          // -o DIR
    std::unordered_map<std::string, std::uint32_t> folderIds_;  // by spelling and by path
    std::vector<std::string> folderShown_;                      // by id
    std::unordered_map<std::uint32_t, FolderOutputs> outputs_;  // by folder
    std::unordered_set<std::string> inputs_;  // inputs named like an output, by folder and name
    std::unordered_map<std::string, std::string> madeFolders_;  // mirror folders: "" or why not
};
