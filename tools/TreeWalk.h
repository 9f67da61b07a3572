// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/FileAt.h"

// One thing a batch meets, in the order it meets them: a file to convert, or a name that
// gets a failure line of its own (a folder that cannot be read, say).
struct BatchInput {
    FileAt source;             // as given, or a walked folder joined with the rest
    std::string outputFolder;  // where its output goes, as shown; empty: here
    std::shared_ptr<const OpenFolder> outputHeld;  // that folder, when it is held open
    std::string failure;  // not empty: nothing to convert, only this to say
    bool known = false;   // a file of the command line, known to the batch from the start
    std::vector<std::string> foldersMade = {};  // made for it (in a dry run: to make)
};

// The walk of one folder tree (-r): a folder's source files (MOE files) in name order, then its
// sub-folders in name order, hidden ones and links to folders passed over. Each folder is
// entered through its parent's descriptor without following a link, so a folder swapped
// for a link while the walk runs is not followed, and the files are read and written
// through the folder's own descriptor; a folder that is one of those it is inside (a bind
// mount looping back) is reported and not entered. Memory and descriptors follow the
// depth of the tree, not the number of its folders; the time, the number of folders.
class TreeWalk {
  public:
    // With `outputRoot`, the tree is mirrored under it (folders made as files need them,
    // 0777 less the umask, or when not `makeFolders` only told); without it each file's
    // output goes beside it.
    TreeWalk(bool (*isSourceName)(std::string_view),
             std::optional<std::filesystem::path> outputRoot,
             std::shared_ptr<const OpenFolder> outputRootHeld, bool makeFolders);
    ~TreeWalk();
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;

    // Starts on the folder `path` (a link given by name is entered); a failure line when
    // it cannot be read. `last`: no input of the batch follows the walk, so the output
    // folders it leaves behind are closed (TakeClosedOutputFolders).
    std::optional<BatchInput> Start(const std::filesystem::path& path, bool last);
    // The next file or failure of the walk; none once it is over.
    std::optional<BatchInput> Next();
    // The output folders that no input to come writes into, since the last call.
    std::vector<FileId> TakeClosedOutputFolders();

  private:
    struct Level;

    std::optional<BatchInput> Enter(std::shared_ptr<const OpenFolder> parent,
                                    const std::string& name, std::size_t pathLength);
    std::optional<BatchInput> List(std::shared_ptr<const OpenFolder> folder,
                                   std::size_t pathLength);
    BatchInput FileInput(const std::string& name);
    const std::string* MakeOutput(std::size_t level, std::vector<std::string>& made);
    std::string OutputPath(std::size_t level) const;

    bool (*isSourceName_)(std::string_view);
    std::optional<std::filesystem::path> outputRoot_;
    std::shared_ptr<const OpenFolder> outputRootHeld_;
    bool makeFolders_;
    std::vector<Level> levels_;   // the folders entered, innermost last
    std::string path_;            // the innermost folder's path as shown; the others are its
                                  // leading parts
    std::size_t rootLength_ = 0;  // of the folder given
    bool last_ = false;
    std::vector<FileId> closed_;
};
