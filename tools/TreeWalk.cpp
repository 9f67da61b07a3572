// SPDX-License-Identifier: MIT
#include "TreeWalk.h"

#include <algorithm>

#include "QuotedName.h"
#include "convert/platform/ErrorText.h"
#include "convert/platform/FileStatus.h"
#include "convert/platform/Folders.h"
#include "convert/platform/PathSeparator.h"

namespace fs = std::filesystem;

struct TreeWalk::Level {
    std::shared_ptr<const OpenFolder> folder;
    std::size_t nameStart = 0;       // where its name begins in path_
    std::size_t pathLength = 0;      // of path_ while it is the innermost
    std::vector<std::string> files;  // sorted; emptied once all are out
    std::vector<std::string> folders;
    std::size_t nextFile = 0;
    std::size_t nextFolder = 0;
    bool filesOut = false;
    std::shared_ptr<const OpenFolder> output;  // its mirror under -o, once made
    bool outputToMake = false;                 // its mirror is not there, and is not made
    std::string outputProblem;                 // why its mirror cannot be made
};

namespace {

void Join(std::string& path, std::string_view name) {
    if (!path.empty() && LastSeparator(path) != path.size() - 1) {
        path += '/';
    }
    path += name;
}

std::string Reason(std::string_view what, int error) {
    return std::string(what) + ": " + ErrorText(error);
}

// Folders whose names begin with "." are hidden; the window's folder lists show none.
bool IsHiddenName(std::string_view name) {
    return name.front() == '.';
}

// Whether the link `name` in the folder `folder` (its path `path`) leads to a folder, which a
// walk passes over.
bool LeadsToFolder(const std::shared_ptr<const OpenFolder>& folder, const std::string& path,
                   std::string_view name) {
    std::string link = path;
    Join(link, name);
    FileStatus status;
    return LookAt(FileAt(std::move(link), folder), true, status) == 0 &&
           status.kind == FileKind::Folder;
}

}  // namespace

TreeWalk::TreeWalk(bool (*isSourceName)(std::string_view), std::optional<fs::path> outputRoot,
                   std::shared_ptr<const OpenFolder> outputRootHeld, bool makeFolders)
    : isSourceName_(isSourceName),
      outputRoot_(std::move(outputRoot)),
      outputRootHeld_(std::move(outputRootHeld)),
      makeFolders_(makeFolders) {
    RaiseOpenFileLimit();
}

TreeWalk::~TreeWalk() = default;

std::optional<BatchInput> TreeWalk::Start(const fs::path& path, bool last) {
    last_ = last;
    path_ = PathText(path);
    rootLength_ = path_.size();
    std::shared_ptr<const OpenFolder> folder;
    if (const int error = OpenFolderAt(path, FolderUse::List, folder); error != 0) {
        return BatchInput{path, {}, {}, Reason("cannot read the folder", error)};
    }
    return List(std::move(folder), 0);
}

std::optional<BatchInput> TreeWalk::Next() {
    while (!levels_.empty()) {
        Level& level = levels_.back();
        if (level.nextFile < level.files.size()) {
            return FileInput(level.files[level.nextFile++]);
        }
        if (!level.filesOut) {
            level.filesOut = true;
            std::vector<std::string>().swap(level.files);
            // The walk never comes back to a folder: its output folder is done with.
            const OpenFolder* output = outputRoot_ ? level.output.get() : level.folder.get();
            if (last_ && output != nullptr) {
                closed_.push_back(output->Id());
            }
        }
        if (level.nextFolder < level.folders.size()) {
            const std::string name = std::move(level.folders[level.nextFolder++]);
            if (std::optional<BatchInput> failed = Enter(level.folder, name, level.pathLength)) {
                return failed;
            }
            continue;
        }
        levels_.pop_back();
        if (!levels_.empty()) {
            path_.resize(levels_.back().pathLength);
        }
    }
    return std::nullopt;
}

std::vector<FileId> TreeWalk::TakeClosedOutputFolders() {
    return std::exchange(closed_, {});
}

// Enters the sub-folder `name` of the folder `parent` (path_ up to `pathLength`) without
// following a link: one that became a link or a file since it was listed is passed over,
// as links to folders are.
std::optional<BatchInput> TreeWalk::Enter(std::shared_ptr<const OpenFolder> parent,
                                          const std::string& name, std::size_t pathLength) {
    path_.resize(pathLength);
    Join(path_, name);
    const auto failure = [&](std::string reason) {
        BatchInput failed{path_, {}, {}, std::move(reason)};
        path_.resize(pathLength);
        return failed;
    };
    std::shared_ptr<const OpenFolder> folder;
    if (const int error =
            OpenFolderAt(FileAt(path_, std::move(parent)), FolderUse::ListNoLink, folder);
        error != 0) {
        if (error == kNotAFolder) {
            path_.resize(pathLength);
            return std::nullopt;
        }
        return failure(Reason("cannot read the folder", error));
    }
    for (const Level& outer : levels_) {
        if (outer.folder->Id() == folder->Id()) {
            return failure("the same folder as " + QuotedName(path_.substr(0, outer.pathLength)) +
                           ", which holds it (a loop): not entered");
        }
    }
    if (std::optional<BatchInput> failed = List(std::move(folder), path_.size() - name.size())) {
        path_.resize(pathLength);
        return failed;
    }
    return std::nullopt;
}

// Reads the folder `folder` (path_ as it stands, its name from `nameStart`) and puts it
// on the walk; a failure line when it cannot be read.
std::optional<BatchInput> TreeWalk::List(std::shared_ptr<const OpenFolder> folder,
                                         std::size_t nameStart) {
    Level level;
    level.nameStart = std::min(nameStart, path_.size());
    level.pathLength = path_.size();
    const int error = ListFolder(*folder, path_, [&](const FolderEntry& entry) {
        if (entry.kind == FileKind::Folder) {
            if (!IsHiddenName(entry.name)) {
                level.folders.push_back(entry.name);
            }
        } else if (isSourceName_(entry.name) &&
                   (entry.kind != FileKind::Link || !LeadsToFolder(folder, path_, entry.name))) {
            level.files.push_back(entry.name);  // a broken link among them fails when opened
        }
        return true;
    });
    if (error != 0) {
        return BatchInput{path_, {}, {}, Reason("cannot read the folder", error)};
    }
    level.folder = std::move(folder);
    std::sort(level.files.begin(), level.files.end());
    std::sort(level.folders.begin(), level.folders.end());
    levels_.push_back(std::move(level));
    return std::nullopt;
}

BatchInput TreeWalk::FileInput(const std::string& name) {
    Level& level = levels_.back();
    std::string source = path_;
    Join(source, name);
    BatchInput input{FileAt(std::move(source), level.folder), path_, level.folder, {}};
    if (!outputRoot_) {
        return input;
    }
    if (const std::string* problem = MakeOutput(levels_.size() - 1, input.foldersMade)) {
        input.failure = *problem;
        return input;
    }
    input.outputFolder = OutputPath(levels_.size() - 1);
    input.outputHeld = level.output;
    return input;
}

// Makes the mirror of the level `index` under -o as its parent's sub-folder, the parents
// first, adding each folder made (or, when folders are not made, each missing) to `made`;
// nothing when it is there, else why not (a folder that cannot be made fails every file
// below it).
const std::string* TreeWalk::MakeOutput(std::size_t index, std::vector<std::string>& made) {
    Level& level = levels_[index];
    if (level.output || level.outputToMake) {
        return nullptr;
    }
    if (!level.outputProblem.empty()) {
        return &level.outputProblem;
    }
    if (index == 0) {
        level.output = outputRootHeld_;
        level.outputToMake = !level.output && !makeFolders_;  // told before the batch
        if (!level.output && makeFolders_) {
            level.outputProblem = "cannot open the folder " + QuotedName(PathText(*outputRoot_));
            return &level.outputProblem;
        }
        return nullptr;
    }
    if (const std::string* problem = MakeOutput(index - 1, made)) {
        level.outputProblem = *problem;
        return &level.outputProblem;
    }
    const Level& parent = levels_[index - 1];
    // The mirror as a name in its parent's mirror, for the *at calls.
    FileAt mirror(OutputPath(index), parent.output);
    const auto open = [&] { return OpenFolderAt(mirror, FolderUse::HoldNoLink, level.output); };
    if (!makeFolders_) {
        level.outputToMake = parent.outputToMake || open() != 0;
        if (level.outputToMake) {
            made.push_back(std::move(mirror.path));
        }
        return nullptr;
    }
    const int error = MakeFolder(mirror);
    if (const int opened = open(); opened != 0) {
        level.outputProblem = "cannot create the folder " + QuotedName(mirror.path) + ": " +
                              ErrorText(error != 0 ? error : opened);
        return &level.outputProblem;
    }
    if (error == 0) {
        made.push_back(std::move(mirror.path));
    }
    return nullptr;
}

std::string TreeWalk::OutputPath(std::size_t index) const {
    if (index == 0) {
        return PathText(*outputRoot_);
    }
    const std::size_t from = levels_[1].nameStart;
    std::string path = PathText(*outputRoot_);
    Join(path, std::string_view(path_).substr(from, levels_[index].pathLength - from));
    return path;
}
