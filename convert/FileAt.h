// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <concepts>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

// What a file is, whatever names lead to it: its device and its number there.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

template <>
struct std::hash<FileId> {
    std::size_t operator()(const FileId& id) const noexcept {
        return std::hash<unsigned long long>{}(static_cast<unsigned long long>(id.inode) * 31 +
                                               static_cast<unsigned long long>(id.device));
    }
};

// A folder held open, so that the names looked up in it are looked up in that very folder,
// even when its path is swapped for a link while the files in it are read or written.
// Closed with its last holder.
class OpenFolder {
  public:
    // Takes over `descriptor`.
    explicit OpenFolder(int descriptor);
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();

    int Descriptor() const { return fd_; }
    // What the folder is; a default FileId when the system would not tell.
    FileId Id() const { return id_; }

  private:
    int fd_;
    FileId id_;
};

// A file to read or write. `path` is how it is shown; it is found by its last part in
// `folder` when that is set, else by the whole path from the current folder.
struct FileAt {
    FileAt() = default;
    // A plain path, as a path or a string.
    template <class Path>
    requires std::constructible_from<std::filesystem::path, Path> FileAt(Path&& shown)
        : path(std::forward<Path>(shown)) {}  // NOLINT: meant to be implicit
    FileAt(std::filesystem::path shown, std::shared_ptr<const OpenFolder> in)
        : path(std::move(shown)), folder(std::move(in)) {}

    // The folder the name below is relative to, as a descriptor for the *at calls.
    int Folder() const;
    // The name relative to Folder().
    std::filesystem::path Name() const { return folder ? path.filename() : path; }

    std::filesystem::path path;
    std::shared_ptr<const OpenFolder> folder;
};
