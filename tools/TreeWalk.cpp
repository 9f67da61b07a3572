// SPDX-License-Identifier: MIT
#include "TreeWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "QuotedName.h"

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

std::string Reason(std::string_view what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Folders whose names begin with "." are hidden; the window's folder lists show none.
bool IsHiddenName(std::string_view name) {
    return name.front() == '.';
}

// The type of the entry `name` of the folder `fd`: readdir's, or asked for where it has none.
unsigned char TypeOf(int fd, const char* name, unsigned char type) {
    struct stat info {};
    if (type != DT_UNKNOWN || ::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return type;
    }
    return S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
}

// Whether the link `name` in the folder `fd` leads to a folder, which a walk passes over.
bool LeadsToFolder(int fd, const char* name) {
    struct stat info {};
    return ::fstatat(fd, name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

// A walk holds two descriptors for each level of the tree (the folder and its mirror):
// the soft limit on them, often far below the hard one, would cap the depth.
void RaiseDescriptorLimit() {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
}

void Join(std::string& path, std::string_view name) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += name;
}

}  // namespace

TreeWalk::TreeWalk(bool (*isSourceName)(std::string_view), std::optional<fs::path> outputRoot,
                   std::shared_ptr<const OpenFolder> outputRootHeld, bool makeFolders)
    : isSourceName_(isSourceName),
      outputRoot_(std::move(outputRoot)),
      outputRootHeld_(std::move(outputRootHeld)),
      makeFolders_(makeFolders) {
    RaiseDescriptorLimit();
}

TreeWalk::~TreeWalk() = default;

std::optional<BatchInput> TreeWalk::Start(const fs::path& path, bool last) {
    last_ = last;
    path_ = path.native();
    rootLength_ = path_.size();
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return BatchInput{path, {}, {}, Reason("cannot read the folder", errno)};
    }
    return List(std::make_shared<const OpenFolder>(fd), 0);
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
            if (std::optional<BatchInput> failed =
                    Enter(level.folder->Descriptor(), name, level.pathLength)) {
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
std::optional<BatchInput> TreeWalk::Enter(int parent, const std::string& name,
                                          std::size_t pathLength) {
    path_.resize(pathLength);
    Join(path_, name);
    const auto failure = [&](std::string reason) {
        BatchInput failed{path_, {}, {}, std::move(reason)};
        path_.resize(pathLength);
        return failed;
    };
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR) {
            path_.resize(pathLength);
            return std::nullopt;
        }
        return failure(Reason("cannot read the folder", errno));
    }
    auto folder = std::make_shared<const OpenFolder>(fd);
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
    const int fd = folder->Descriptor();
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);  // the listing's own, closed with it
    DIR* stream = copy < 0 ? nullptr : ::fdopendir(copy);
    if (stream == nullptr) {
        const int error = errno;
        if (copy >= 0) {
            ::close(copy);
        }
        return BatchInput{path_, {}, {}, Reason("cannot read the folder", error)};
    }
    Level level;
    level.folder = std::move(folder);
    level.nameStart = std::min(nameStart, path_.size());
    level.pathLength = path_.size();
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (entry == nullptr) {
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const unsigned char type = TypeOf(fd, entry->d_name, entry->d_type);
        if (type == DT_DIR) {
            if (!IsHiddenName(name)) {
                level.folders.emplace_back(name);
            }
        } else if (isSourceName_(name) && (type != DT_LNK || !LeadsToFolder(fd, entry->d_name))) {
            level.files.emplace_back(name);  // a broken link among them fails when opened
        }
    }
    const int error = errno;
    ::closedir(stream);
    if (error != 0) {
        return BatchInput{path_, {}, {}, Reason("cannot read the folder", error)};
    }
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
            level.outputProblem = "cannot open the folder " + QuotedName(outputRoot_->native());
            return &level.outputProblem;
        }
        return nullptr;
    }
    if (const std::string* problem = MakeOutput(index - 1, made)) {
        level.outputProblem = *problem;
        return &level.outputProblem;
    }
    const Level& parent = levels_[index - 1];
    const std::string name = path_.substr(level.nameStart, level.pathLength - level.nameStart);
    const auto open = [&] {
        const int fd = ::openat(parent.output->Descriptor(), name.c_str(),
                                O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            level.output = std::make_shared<const OpenFolder>(fd);
        }
        return fd >= 0;
    };
    if (!makeFolders_) {
        level.outputToMake = parent.outputToMake || !open();
        if (level.outputToMake) {
            made.push_back(OutputPath(index));
        }
        return nullptr;
    }
    const int error = ::mkdirat(parent.output->Descriptor(), name.c_str(), 0777) == 0 ? 0 : errno;
    if (!open()) {
        level.outputProblem = "cannot create the folder " + QuotedName(OutputPath(index)) + ": " +
                              std::strerror(error != 0 ? error : errno);
        return &level.outputProblem;
    }
    if (error == 0) {
        made.push_back(OutputPath(index));
    }
    return nullptr;
}

std::string TreeWalk::OutputPath(std::size_t index) const {
    if (index == 0) {
        return outputRoot_->native();
    }
    const std::size_t from = levels_[1].nameStart;
    std::string path = outputRoot_->native();
    Join(path, std::string_view(path_).substr(from, levels_[index].pathLength - from));
    return path;
}
