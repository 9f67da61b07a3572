// SPDX-License-Identifier: MIT
#include "BatchInput.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace fs = std::filesystem;

namespace {

std::string Reason(std::string_view what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Whether a walk enters the folder entry `path` (of the type readdir gave): real folders
// only, never a link to one.
bool IsFolder(const fs::path& path, unsigned char type) {
    struct stat info {};
    if (type == DT_UNKNOWN) {
        return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    return type == DT_DIR;
}

// Whether the link `path` leads to a folder, which a walk passes over.
bool LeadsToFolder(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

InputStream::InputStream(const BatchOptions& options, bool (*isSourceName)(std::string_view),
                         int list, const std::atomic<bool>& stop)
    : options_(options),
      isSourceName_(isSourceName),
      list_(list),
      stop_(stop),
      listDone_(list < 0) {}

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
            lastWalk_ = nextArgument_ == options_.files.size() && list_ < 0;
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
        if (IsFolder(path / name, entry->d_type)) {
            folder.folders.emplace_back(name);
        } else if (isSourceName_(name) &&
                   ((entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) ||
                    !LeadsToFolder(path / name))) {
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

// The next name of the list, without its end; none at the end of the list, on a read error
// (listError_) or once stopped.
std::optional<std::string> InputStream::NextListName() {
    const char end = options_.nullSeparated ? '\0' : '\n';
    for (;;) {
        if (listDone_) {
            return std::nullopt;
        }
        const auto from = buffer_.begin() + static_cast<std::ptrdiff_t>(taken_);
        if (const auto found = std::find(from, buffer_.end(), end); found != buffer_.end()) {
            std::string name(from, found);
            taken_ = static_cast<std::size_t>(found - buffer_.begin()) + 1;
            return name;
        }
        if (listEnded_) {
            listDone_ = true;  // the last name may lack its end
            return from == buffer_.end()
                       ? std::nullopt
                       : std::optional<std::string>(std::string(from, buffer_.end()));
        }
        buffer_.erase(buffer_.begin(), from);
        taken_ = 0;
        if (int error = ReadMore(); error != 0) {
            listDone_ = true;
            listError_ = error;
            return std::nullopt;
        }
    }
}

// Appends what the list holds next; waits for a slow writer in short steps so that an
// interruption is seen. 0, or the error.
int InputStream::ReadMore() {
    constexpr std::size_t kPiece = 64 * 1024;
    for (;;) {
        if (stop_) {
            listDone_ = true;
            return 0;
        }
        pollfd ready = {list_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, 200);
        if (polled < 0 && errno != EINTR) {
            return errno;
        }
        if (polled <= 0) {
            continue;
        }
        const std::size_t had = buffer_.size();
        buffer_.resize(had + kPiece);
        const ssize_t got = ::read(list_, buffer_.data() + had, kPiece);
        const int error = errno;
        buffer_.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got < 0) {
            if (error == EINTR || error == EAGAIN) {
                continue;
            }
            return error;
        }
        if (got == 0) {
            listEnded_ = true;
        }
        return 0;
    }
}
