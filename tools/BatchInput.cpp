#include "BatchInput.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace fs = std::filesystem;

namespace {

std::string Reason(std::string_view what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

enum class Kind { Folder, FolderLink, Other };

// What a walk does with a folder entry: a link is followed to see whether it leads to a
// folder, and such links are not entered.
Kind KindOf(const fs::path& path, unsigned char type) {
    struct stat info {};
    if (type == DT_UNKNOWN) {
        if (::lstat(path.c_str(), &info) != 0) {
            return Kind::Other;
        }
        type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
    }
    if (type == DT_DIR) {
        return Kind::Folder;
    }
    if (type == DT_LNK && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return Kind::FolderLink;
    }
    return Kind::Other;
}

}  // namespace

bool IsMoeName(std::string_view name) {
    if (name.size() < 4) {
        return false;
    }
    const std::string_view end = name.substr(name.size() - 4);
    return end[0] == '.' && (end[1] | 0x20) == 'm' && (end[2] | 0x20) == 'o' &&
           (end[3] | 0x20) == 'e';
}

InputStream::InputStream(const BatchOptions& options, std::FILE* list)
    : options_(options), list_(list), listDone_(list == nullptr) {}

InputStream::~InputStream() {
    std::free(line_);
}

std::optional<BatchInput> InputStream::Next() {
    for (;;) {
        if (!walk_.empty()) {
            Folder& folder = walk_.back();
            if (folder.nextFile < folder.files.size()) {
                return FileInput(folder.path / folder.files[folder.nextFile++], &folder);
            }
            if (folder.last) {
                // Its files are all out, and the walk never comes back to a folder.
                folder.last = false;
                closed_.push_back(OutputFolder(folder));
            }
            if (folder.nextFolder < folder.folders.size()) {
                const std::string& name = folder.folders[folder.nextFolder++];
                if (std::optional<BatchInput> failed =
                        Enter(folder.path / name, folder.relative / name)) {
                    return failed;
                }
                continue;
            }
            walk_.pop_back();
            continue;
        }
        if (nextArgument_ < options_.files.size()) {
            if (std::optional<BatchInput> input =
                    Named(options_.files[nextArgument_++], !options_.recursive)) {
                return input;
            }
            continue;
        }
        std::optional<std::string> name = NextListName();
        if (!name) {
            if (const int error = std::exchange(listError_, 0); error != 0) {
                return BatchInput{
                    *options_.filesFrom, {}, {}, Reason("cannot read the list", error)};
            }
            return std::nullopt;
        }
        if (name->empty()) {
            continue;  // a blank line, or two NULs in a row
        }
        if (std::optional<BatchInput> input = Named(std::move(*name), false)) {
            return input;
        }
    }
}

// A name from the command line or the list: a file, or with -r a folder to walk. The
// command line's folders were refused before the batch began when not recursive
// (`checked`), so only the list's need a look here.
std::optional<BatchInput> InputStream::Named(fs::path name, bool checked) {
    if (options_.recursive || !checked) {
        struct stat info {};
        if (::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            if (!options_.recursive) {
                return BatchInput{
                    name, {}, {}, "a folder; use -r to convert the MOE files under it"};
            }
            lastWalk_ = nextArgument_ == options_.files.size() && list_ == nullptr;
            return Enter(name, {});
        }
    }
    return FileInput(name, nullptr);
}

// Reads the folder `path` and puts it on the walk; a failure line when it cannot be read.
std::optional<BatchInput> InputStream::Enter(const fs::path& path, const fs::path& relative) {
    DIR* stream = ::opendir(path.c_str());
    if (stream == nullptr) {
        return BatchInput{path, {}, {}, Reason("cannot read the folder", errno)};
    }
    Folder folder{path, relative, {}, {}};
    folder.last = lastWalk_;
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
        const Kind kind = KindOf(path / name, entry->d_type);
        if (kind == Kind::Folder) {
            folder.folders.emplace_back(name);
        } else if (kind == Kind::Other && IsMoeName(name)) {
            folder.files.emplace_back(name);  // a broken link among them fails when opened
        }
    }
    const int error = errno;
    ::closedir(stream);
    if (error != 0) {
        return BatchInput{path, {}, {}, Reason("cannot read the folder", error)};
    }
    std::sort(folder.files.begin(), folder.files.end());
    std::sort(folder.folders.begin(), folder.folders.end());
    walk_.push_back(std::move(folder));
    return std::nullopt;
}

BatchInput InputStream::FileInput(const fs::path& source, const Folder* in) const {
    if (in == nullptr) {
        return {source, options_.outputFolder.value_or(source.parent_path()), {}, {}};
    }
    return {source, OutputFolder(*in), options_.outputFolder ? in->relative : fs::path(), {}};
}

fs::path InputStream::OutputFolder(const Folder& folder) const {
    if (!options_.outputFolder) {
        return folder.path;
    }
    return folder.relative.empty() ? *options_.outputFolder
                                   : *options_.outputFolder / folder.relative;
}

std::vector<fs::path> InputStream::TakeClosedOutputFolders() {
    return std::exchange(closed_, {});
}

std::optional<std::string> InputStream::NextListName() {
    if (listDone_) {
        return std::nullopt;
    }
    const int end = options_.nullSeparated ? '\0' : '\n';
    errno = 0;
    const ssize_t got = ::getdelim(&line_, &lineCapacity_, end, list_);
    if (got < 0) {
        listDone_ = true;
        if (std::ferror(list_)) {
            listError_ = errno != 0 ? errno : EIO;
        }
        return std::nullopt;
    }
    std::size_t length = static_cast<std::size_t>(got);
    if (length > 0 && line_[length - 1] == end) {
        --length;
    }
    return std::string(line_, length);
}
