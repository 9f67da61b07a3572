// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory_resource>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "BatchInput.h"
#include "CommandLine.h"
#include "FileConversion.h"
#include "convert/ReplaceFile.h"

// One output file of a batch under every spelling that names it, whose outcome the batch
// remembers while it runs. It lies in the arena of its output folder's records, and so does
// all it holds: it is never destroyed, its memory goes with the arena.
struct OutputRecord {
    struct Name {
        std::string_view name;  // the exact file name; others differ from it only in letter case
        bool existed = false;   // there before the batch began (what -n leaves alone)
        // The source whose picture is there now; empty: none yet. Written over in its own
        // room, so that a name written again and again takes no more of the arena.
        std::pmr::string writtenBy;
    };
    explicit OutputRecord(std::pmr::memory_resource* arena) : names(arena) {}

    std::pmr::vector<Name> names;
    FileId folder;
    std::uint64_t lastEntry = 0;  // the run's: the last entry planned to write here; 0: none
};

// What the batch does with one input.
struct PlannedFile {
    enum class Action { Convert, Skip, Fail };
    Action action = Action::Fail;
    FileAt source;
    OutputFile destination;
    std::string failure;                   // Fail: the reason
    std::vector<std::string> foldersMade;  // made for this file (in a dry run: to make)
    OutputRecord* output = nullptr;        // Convert and Skip
    std::size_t nameIndex = 0;             // its name in output->names
};

// An earlier file whose picture a later one replaced.
struct Replacement {
    std::string earlier;      // its source
    std::string destination;  // its output
};

// The input files that an output could be: kept from every output by what they are, not
// by how they are named. Only those that an output's name can reach are remembered: files
// named like an output (".bmp" or ".png" in any letter case, or any name at all when
// `anyName`: --output-file), files with more than one name, and whatever a link among the
// inputs leads to.
class InputFiles final : public ReplaceGuard {
  public:
    explicit InputFiles(bool anyName) : anyName_(anyName) {}
    // Whether `input` is a folder, or a link to one: the same look tells both.
    bool Add(const FileAt& input);
    bool MayReplace(FileId existing) const override;

  private:
    const bool anyName_;
    mutable std::mutex mutex_;  // the planning thread adds while the converting ones ask
    std::unordered_set<FileId> kept_;
};

// Names each input's output and decides what to do with it, one input at a time in the
// batch's order, keeping only a small record per output file for the rest of the batch.
// Outputs are told apart by their folder (what it is, however it is spelled) and their
// name; names that differ only in letter case are kept apart too, unless the file system
// shows them to be one file.
class BatchPlanner {
  public:
    // The command line's files are looked at on `threads` threads.
    BatchPlanner(const BatchOptions& options, const FileConversion& conversion, unsigned threads);

    // The first of the command line's files that is a folder (or a link to one), as its
    // files were looked at to begin with.
    std::optional<std::size_t> FirstFolder() const { return firstFolder_; }

    PlannedFile Plan(const BatchInput& input);

    // The file was converted (`written`) or failed, in the batch's order; returns the
    // earlier files whose pictures it replaced.
    std::vector<Replacement> Finished(const PlannedFile& file, bool written);
    // Everything about `file` has been shown (after Finished, for a conversion).
    void Reported(const PlannedFile& file);
    // No input after this one writes into the folder `outputFolder`: its records go once
    // its files are reported, so that memory follows the largest folder, not the whole
    // batch.
    void Close(FileId outputFolder);

  private:
    // The records of one output folder. They are kept until the folder closes and then go
    // all at once, so they are taken from an arena of their own: freed one by one, those of
    // 20,000 files into one folder took 3.5-4.5 ms at the batch's end.
    struct FolderOutputs {
        using Records = std::pmr::unordered_map<std::string_view, OutputRecord>;

        // `text` kept for as long as the folder's records are.
        std::string_view Keep(std::string_view text);

        std::string shown;  // the folder's path
        std::pmr::monotonic_buffer_resource arena;
        // By folded name. Made in the arena and never destroyed: all that the records hold
        // lies in the arena as well, which goes in one piece. Destroyed, the 20,000 records
        // were walked one by one in no order of memory, for 2.5-3 ms more.
        Records& records = *std::pmr::polymorphic_allocator<>(&arena).new_object<Records>();
        std::size_t unreported = 0;  // planned files with a record here, not yet reported
        bool closed = false;
    };

    const OutputRecord::Name* Find(FileId folder, const std::string& name) const;
    FileId FolderOf(const std::string& folder);
    std::string OutputName(std::string_view sourceName) const;

    NameRule naming_;
    std::string suffix_;
    std::optional<std::filesystem::path> outputFile_;
    bool noClobber_;
    InputFiles inputs_;
    std::optional<std::size_t> firstFolder_;
    std::unordered_map<FileId, FolderOutputs> outputs_;
    std::optional<std::string> lastSpelling_;  // FolderOf's last folder, by path
    FileId lastFolder_;
};
