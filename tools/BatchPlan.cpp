// SPDX-License-Identifier: MIT
#include "BatchPlan.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "QuotedName.h"
#include "convert/OutputName.h"

namespace fs = std::filesystem;

namespace {

std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

bool SameFile(const fs::path& a, const fs::path& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

BatchPlanner::BatchPlanner(const BatchOptions& options, const FileConversion& conversion)
    : naming_(options.naming),
      suffix_(conversion.outputSuffix),
      outputFile_(options.outputFile),
      noClobber_(options.noClobber),
      dryRun_(options.mode == BatchMode::DryRun),
      outputRoot_(options.outputFolder.value_or(fs::path())) {
    // The command line's files are known from the start: none of them is ever written
    // over, wherever it stands. Only a name that the output rule gives can be hit, or the
    // one that --output-file gives.
    for (const fs::path& file : options.files) {
        const std::string name = file.filename().native();
        if (!name.empty() && (outputFile_ || OutputName(name) == name)) {
            inputs_.insert(InputKey(file));
        }
    }
}

std::string BatchPlanner::OutputName(std::string_view sourceName) const {
    return outputFile_ ? outputFile_->filename().native()
                       : OutputFileName(sourceName, naming_, suffix_);
}

PlannedFile BatchPlanner::Plan(const BatchInput& input) {
    PlannedFile file;
    file.source = input.source;
    if (!input.failure.empty()) {
        file.failure = input.failure;
        return file;
    }
    const std::string sourceName = input.source.filename().native();
    const std::string name = OutputName(sourceName);
    const fs::path outputFolder = outputFile_ ? outputFile_->parent_path() : input.outputFolder;
    file.destination = outputFolder / name;

    if (name == sourceName) {
        // Named like an output: kept from every later output. One that this batch has
        // already written is no MOE file any more.
        const OutputRecord::Name* known = Find(FolderOf(input.source.parent_path()), name);
        if (known != nullptr && !known->existed) {
            file.failure = "the file is an output of this batch";
            return file;
        }
        inputs_.insert(InputKey(input.source));
    }
    if (!input.below.empty()) {
        if (std::string problem = MakeFolders(outputRoot_, input.below, file.foldersMade);
            !problem.empty()) {
            file.failure = std::move(problem);
            return file;
        }
    }
    const std::uint32_t folder = FolderOf(outputFolder);
    if (inputs_.contains(std::to_string(folder) + '/' + name)) {
        file.failure = "the output file would replace one of the input files";
        return file;
    }
    FolderOutputs& outputs = outputs_[folder];
    ++outputs.unreported;
    OutputRecord& record = outputs.records[Folded(name)];
    record.folder = folder;
    std::size_t index = 0;
    while (index < record.names.size() && record.names[index].name != name) {
        ++index;
    }
    if (index == record.names.size()) {
        struct stat info {};
        OutputRecord::Name& added = record.names.emplace_back();
        added.name = name;
        added.existed = noClobber_ && ::lstat(file.destination.c_str(), &info) == 0;
    }
    file.output = &record;
    file.name = index;
    file.action =
        record.names[index].existed ? PlannedFile::Action::Skip : PlannedFile::Action::Convert;
    return file;
}

std::vector<Replacement> BatchPlanner::Finished(const PlannedFile& file, bool written) {
    std::vector<Replacement> replaced;
    if (!written || file.action != PlannedFile::Action::Convert) {
        return replaced;
    }
    OutputRecord& record = *file.output;
    for (std::size_t i = 0; i < record.names.size(); ++i) {
        OutputRecord::Name& other = record.names[i];
        if (other.writtenBy.empty()) {
            continue;
        }
        const fs::path destination = fs::path(folderShown_[record.folder]) / other.name;
        // A name in other letters is another file, unless the file system folds case.
        if (i != file.name && !SameFile(destination, file.destination)) {
            continue;
        }
        // The same file given twice loses no picture.
        if (!SameFile(other.writtenBy, file.source)) {
            replaced.push_back({other.writtenBy, destination.native()});
        }
        other.writtenBy.clear();
    }
    OutputRecord::Name& mine = record.names[file.name];
    mine.writtenBy = file.source.native();
    return replaced;
}

void BatchPlanner::Reported(const PlannedFile& file) {
    if (file.output == nullptr) {
        return;
    }
    const auto outputs = outputs_.find(file.output->folder);
    if (--outputs->second.unreported == 0 && outputs->second.closed) {
        outputs_.erase(outputs);
    }
}

void BatchPlanner::Close(const fs::path& outputFolder) {
    const auto outputs = outputs_.find(FolderOf(outputFolder));
    if (outputs == outputs_.end()) {
        return;
    }
    if (outputs->second.unreported == 0) {
        outputs_.erase(outputs);
    } else {
        outputs->second.closed = true;
    }
}

const OutputRecord::Name* BatchPlanner::Find(std::uint32_t folder, const std::string& name) const {
    const auto outputs = outputs_.find(folder);
    if (outputs == outputs_.end()) {
        return nullptr;
    }
    const auto record = outputs->second.records.find(Folded(name));
    if (record == outputs->second.records.end()) {
        return nullptr;
    }
    for (const OutputRecord::Name& known : record->second.names) {
        if (known.name == name) {
            return &known;
        }
    }
    return nullptr;
}

// One number for every spelling of a folder ("out", "out/", "x/../out", a link to it),
// resolved once for each spelling.
std::uint32_t BatchPlanner::FolderOf(const fs::path& folder) {
    const std::string spelling = "=" + folder.native();
    if (const auto known = folderIds_.find(spelling); known != folderIds_.end()) {
        return known->second;
    }
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, error);
    if (error) {
        resolved = folder.lexically_normal();
    }
    const auto [id, added] =
        folderIds_.try_emplace(resolved.native(), static_cast<std::uint32_t>(folderShown_.size()));
    if (added) {
        folderShown_.push_back(folder.native());
    }
    folderIds_.emplace(spelling, id->second);
    return id->second;
}

// Folder and name; the last part is kept as it is: a link of that name is replaced, not
// written through.
std::string BatchPlanner::InputKey(const fs::path& file) {
    return std::to_string(FolderOf(file.parent_path())) + '/' + file.filename().native();
}

// Creates the folders of `below` under `root` that are missing, with the permissions of any
// new folder (0777 less the umask), each added to `made`. "" when they are all there, else
// why not.
std::string BatchPlanner::MakeFolders(const fs::path& root, const fs::path& below,
                                      std::vector<std::string>& made) {
    fs::path current = root;
    for (const fs::path& part : below) {
        current /= part;
        const auto [known, added] = madeFolders_.try_emplace(current.native());
        if (!added) {
            if (!known->second.empty()) {
                return known->second;
            }
            continue;
        }
        struct stat info {};
        if (dryRun_) {
            if (::stat(current.c_str(), &info) != 0) {
                made.push_back(current.native());
            }
            continue;
        }
        if (::mkdir(current.c_str(), 0777) == 0) {
            made.push_back(current.native());
            continue;
        }
        const int error = errno;
        if (error != EEXIST || ::stat(current.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            known->second = "cannot create the folder " + QuotedName(current.native()) + ": " +
                            std::strerror(error);
            return known->second;
        }
    }
    return {};
}
