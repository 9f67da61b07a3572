// SPDX-License-Identifier: MIT
#include "BatchPlan.h"

#include <atomic>
#include <functional>
#include <utility>

#include "EachRange.h"
#include "SourceFolders.h"
#include "convert/JoinPath.h"
#include "convert/OutputName.h"
#include "convert/platform/FileStatus.h"

namespace fs = std::filesystem;

namespace {

// Only A to Z are folded, whatever the locale: "Photo.BMP" becomes "photo.bmp", while the bytes of
// other letters stay as they are.
std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

// Links are followed. A path that cannot be looked at is the same as no other, not even as itself.
bool SameFile(const std::string& a, const std::string& b) {
    FileStatus first, second;
    return LookAt(a, true, first) == 0 && LookAt(b, true, second) == 0 && first.id == second.id;
}

// Whether an output's name could be `name` on a file system that folds letter case.
bool NamedLikeAnOutput(std::string_view name) {
    // Without this, size() - 4 would wrap around for a shorter name and substr would throw.
    if (name.size() < 4) {
        return false;
    }
    const std::string end = Folded(name.substr(name.size() - 4));
    return end == ".bmp" || end == ".png";
}

}  // namespace

bool InputFiles::Add(const FileAt& input) {
    FileStatus own;
    if (LookAt(input, false, own) != 0) {
        return false;  // nothing there to keep
    }
    const bool named = anyName_ || NamedLikeAnOutput(input.FileName());
    std::vector<FileId> kept;
    if (named || own.links > 1) {
        kept.push_back(own.id);
    }
    // A link and its target are two files with two ids: for a link "x.png" to "pic", both are
    // kept. A link that leads nowhere keeps its own kind and so is no folder.
    FileStatus led;
    const bool leads = own.kind == FileKind::Link && LookAt(input, true, led) == 0;
    if (leads) {
        kept.push_back(led.id);
    }
    const bool folder = (leads ? led : own).kind == FileKind::Folder;
    if (kept.empty()) {
        return folder;
    }
    // The looks above are done without the lock, since the constructor calls this from several
    // threads at once.
    const std::lock_guard lock(mutex_);
    kept_.insert(kept.begin(), kept.end());
    return folder;
}

bool InputFiles::MayReplace(FileId existing) const {
    const std::lock_guard lock(mutex_);
    return !kept_.contains(existing);
}

BatchPlanner::BatchPlanner(const BatchOptions& options, const FileConversion& conversion,
                           unsigned threads)
    : naming_(options.naming),
      suffix_(conversion.outputSuffix),
      outputFile_(options.outputFile),
      noClobber_(options.noClobber),
      inputs_(options.outputFile.has_value()) {
    // The command line's files are known from the start: none of them is ever written
    // over, wherever it stands. The same look finds the folders among them, which are
    // refused without -r before anything is converted.
    std::atomic<std::size_t> firstFolder = options.files.size();
    // files.size() stands for "no folder found". The inner loop lowers firstFolder to the smallest
    // index: a failed exchange reloads `first`, and the loop ends once `i` is no longer below it.
    // With folders at 7 and 3, the result is 3 whichever thread comes first.
    ForEachRange(options.files.size(), threads, [&](std::size_t begin, std::size_t end) {
        SourceFolders folders;
        for (std::size_t i = begin; i < end; ++i) {
            if (inputs_.Add(folders.Locate(options.files[i]))) {
                std::size_t first = firstFolder;
                while (i < first && !firstFolder.compare_exchange_weak(first, i)) {
                }
            }
        }
    });
    if (firstFolder < options.files.size()) {
        firstFolder_ = firstFolder;
    }
}

std::string BatchPlanner::OutputName(std::string_view sourceName) const {
    return outputFile_ ? PathText(outputFile_->filename())
                       : OutputFileName(sourceName, naming_, suffix_);
}

PlannedFile BatchPlanner::Plan(const BatchInput& input) {
    PlannedFile file;
    file.source = input.source;
    if (!input.failure.empty()) {
        // The action stays Fail and `output` null, so Reported has no count to take back for this
        // file.
        file.failure = input.failure;
        return file;
    }
    if (!input.known) {
        inputs_.Add(input.source);
    }
    const std::string sourceName(input.source.FileName());
    const std::string name = OutputName(sourceName);
    const std::string outputFolder =
        outputFile_ ? PathText(outputFile_->parent_path()) : input.outputFolder;
    const std::shared_ptr<const OpenFolder> held = outputFile_ ? nullptr : input.outputHeld;
    file.destination = OutputFile(
        FileAt(outputFolder.empty() ? name : JoinPath(outputFolder, name), held), &inputs_);
    file.foldersMade = input.foldersMade;

    if (name == sourceName && !input.known) {
        // Named like an output: one that this batch has already written is no MOE file any
        // more. (No output replaces the command line's files, which are kept from the
        // start.)
        const OutputRecord::Name* known =
            Find(FolderOf(PathText(PathFromText(input.source.path).parent_path())), name);
        // With `existed` set, -n leaves that output alone, so the file there is still an input
        // from before the batch.
        if (known != nullptr && !known->existed) {
            file.failure = "the file is an output of this batch";
            return file;
        }
    }
    const FileId folder = held ? held->Id() : FolderOf(outputFolder);
    FolderOutputs& outputs = outputs_[folder];
    if (outputs.shown.empty()) {
        outputs.shown = outputFolder;
    }
    // Taken back by Reported. Until then the folder's records cannot be erased, which keeps
    // file.output valid.
    ++outputs.unreported;
    const std::string folded = Folded(name);
    auto found = outputs.records.find(folded);
    if (found == outputs.records.end()) {
        // The map's key is only a view, so its text must lie in the arena; `folded` ends with this
        // call.
        found = outputs.records.try_emplace(outputs.Keep(folded), &outputs.arena).first;
    }
    OutputRecord& record = found->second;
    record.folder = folder;
    std::size_t index = 0;
    while (index < record.names.size() && record.names[index].name != name) {
        ++index;
    }
    // The look for -n happens only when a name first turns up. A second input with the same output
    // reuses the answer, so what the batch itself has written meanwhile does not count as
    // existing.
    if (index == record.names.size()) {
        FileStatus existing;
        record.names.push_back({outputs.Keep(name),
                                noClobber_ && LookAt(file.destination, false, existing) == 0,
                                std::pmr::string(&outputs.arena)});
    }
    // The map never moves its records, so a pointer to one holds while others are added. The names
    // lie in a vector that may grow, hence an index.
    file.output = &record;
    file.nameIndex = index;
    file.action =
        record.names[index].existed ? PlannedFile::Action::Skip : PlannedFile::Action::Convert;
    return file;
}

// If "a" and then "b" are written to "out.png", the first call leaves writtenBy at "a"; the second
// returns {"a", "out.png"}, clears it and sets "b". Calls must come in the batch's order, or the
// wrong source would be named as the earlier one.
std::vector<Replacement> BatchPlanner::Finished(const PlannedFile& file, bool written) {
    std::vector<Replacement> replaced;
    if (!written || file.action != PlannedFile::Action::Convert) {
        return replaced;
    }
    OutputRecord& record = *file.output;
    FolderOutputs& outputs = outputs_.at(record.folder);
    const std::string& folder = outputs.shown;
    for (std::size_t i = 0; i < record.names.size(); ++i) {
        OutputRecord::Name& other = record.names[i];
        if (other.writtenBy.empty()) {
            continue;
        }
        const std::string destination =
            folder.empty() ? std::string(other.name) : JoinPath(folder, other.name);
        // A name in other letters is another file, unless the file system folds case.
        if (i != file.nameIndex && !SameFile(destination, file.destination.path)) {
            continue;
        }
        // The same file given twice loses no picture.
        if (std::string earlier(other.writtenBy); !SameFile(earlier, file.source.path)) {
            replaced.push_back({std::move(earlier), destination});
        }
        other.writtenBy.clear();
    }
    // Set only after the loop, which needs the previous writer and clears it.
    OutputRecord::Name& mine = record.names[file.nameIndex];
    mine.writtenBy = std::string_view(file.source.path);
    return replaced;
}

void BatchPlanner::Reported(const PlannedFile& file) {
    if (file.output == nullptr) {
        return;
    }
    const auto outputs = outputs_.find(file.output->folder);
    // Reported and Close may come in either order; whichever finds the folder both closed and
    // fully reported erases it. From then on file.output dangles.
    if (--outputs->second.unreported == 0 && outputs->second.closed) {
        outputs_.erase(outputs);
    }
}

void BatchPlanner::Close(FileId outputFolder) {
    const auto outputs = outputs_.find(outputFolder);
    if (outputs == outputs_.end()) {
        return;
    }
    if (outputs->second.unreported == 0) {
        outputs_.erase(outputs);
    } else {
        outputs->second.closed = true;
    }
}

// The copy has no terminating zero, so it must be used with its length.
std::string_view BatchPlanner::FolderOutputs::Keep(std::string_view text) {
    char* kept = static_cast<char*>(arena.allocate(text.size(), 1));
    std::copy(text.begin(), text.end(), kept);
    return {kept, text.size()};
}

// Unlike Plan, this adds no record. The folded name finds the record, then the exact spelling
// decides: "A.png" does not match a record that holds only "a.png".
const OutputRecord::Name* BatchPlanner::Find(FileId folder, const std::string& name) const {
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

// What the folder `folder` is ("out", "out/", "x/../out" and a link to it are one),
// asked once for each run of files in the same folder. One that is not there is known by
// its spelling.
FileId BatchPlanner::FolderOf(const std::string& folder) {
    // lastSpelling_ starts without a value, so an empty folder on the first call is not mistaken
    // for a repeat.
    if (lastSpelling_ == folder) {
        return lastFolder_;
    }
    if (FileStatus status; LookAt(folder.empty() ? "." : folder, true, status) == 0) {
        lastFolder_ = status.id;
    } else {
        // The hash is of the normalized path, so "x/../out" and "out" get one id even before the
        // folder exists.
        lastFolder_ = {~std::uint64_t{0},
                       std::hash<std::string>{}(PathText(PathFromText(folder).lexically_normal()))};
    }
    lastSpelling_ = folder;
    return lastFolder_;
}
