// SPDX-License-Identifier: MIT
#include "BatchInput.h"

#include <utility>

#include "convert/platform/ErrorText.h"
#include "convert/platform/FileStatus.h"
#include "convert/platform/Folders.h"

namespace fs = std::filesystem;

namespace {

// The folder `path` held open for writing into, or nothing when it cannot be opened.
std::shared_ptr<const OpenFolder> HeldFolder(const std::optional<fs::path>& path) {
    std::shared_ptr<const OpenFolder> held;
    if (path) {
        OpenFolderAt(*path, FolderUse::Hold, held);
    }
    return held;
}

}  // namespace

// walk_ is built from outputFolder_, so the header must go on declaring outputFolder_ first:
// members are initialized in the order of their declaration. `options` is kept by reference and
// must outlive the stream.
InputStream::InputStream(const BatchOptions& options, bool (*isSourceName)(std::string_view),
                         int list, const std::atomic<bool>& stop)
    : options_(options),
      outputFolder_(HeldFolder(options.outputFolder)),
      walk_(isSourceName, options.outputFolder, outputFolder_, options.mode == BatchMode::Convert) {
    if (list >= 0) {
        list_.emplace(list, options.nullSeparated ? '\0' : '\n', stop);
    }
}

std::optional<BatchInput> InputStream::Next() {
    // A walk under way is drained before the next argument or name is taken, so a folder's files
    // come out in the folder's place. A step that yields no input goes round again.
    for (;;) {
        if (std::optional<BatchInput> walked = walk_.Next()) {
            return walked;
        }
        if (nextArgument_ < options_.files.size()) {
            if (std::optional<BatchInput> input =
                    Named(options_.files[nextArgument_++], !options_.recursive)) {
                // The planner looked at these files as it was built, so Plan does not add them
                // again.
                input->known = input->failure.empty();
                return input;
            }
            continue;
        }
        std::optional<NameList::Entry> line = list_ ? list_->Next() : std::nullopt;
        if (!line) {
            // No line can mean the end of the list or a failed read; the error tells which. A
            // failed read becomes an input with a failure, reported like a file's.
            if (const int error = list_ ? list_->TakeError() : 0; error != 0) {
                return BatchInput{
                    *options_.filesFrom, {}, {}, "cannot read the list: " + ErrorText(error)};
            }
            return std::nullopt;
        }
        if (!line->problem.empty()) {
            return BatchInput{*options_.filesFrom, {}, {}, std::move(line->problem)};
        }
        if (std::optional<BatchInput> input = Named(std::move(line->name), false)) {
            return input;
        }
    }
}

// A name from the command line or the list: a file, or with -r a folder to walk. The
// command line's folders were refused before the batch began when not recursive
// (`checked`), so only the list's need a look here.
std::optional<BatchInput> InputStream::Named(std::string name, bool checked) {
    if (options_.recursive || !checked) {
        FileStatus status;
        if (LookAt(name, true, status) == 0 && status.kind == FileKind::Folder) {
            if (!options_.recursive) {
                return BatchInput{
                    name, {}, {}, "a folder; use -r to convert the MOE files under it"};
            }
            // nextArgument_ is already past this folder: of two arguments, the first is walked
            // with 1 == 2 (more follows), the second with 2 == 2. With a list, more may always
            // follow.
            return walk_.Start(PathFromText(name),
                               nextArgument_ == options_.files.size() && !list_);
        }
    }
    return FileInput(std::move(name));
}

BatchInput InputStream::FileInput(std::string source) {
    // Worked out before `source` is moved from below. Without -o, "in/a" gives "in" and a bare "a"
    // an empty folder.
    std::string folder = options_.outputFolder ? PathText(*options_.outputFolder)
                                               : PathText(PathFromText(source).parent_path());
    std::shared_ptr<const OpenFolder> held = options_.outputFolder ? outputFolder_ : nullptr;
    return {sourceFolders_.Locate(std::move(source)), std::move(folder), std::move(held), {}};
}

std::vector<FileId> InputStream::TakeClosedOutputFolders() {
    return walk_.TakeClosedOutputFolders();
}
