// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
// `folder` when that is set, else by the whole path from the current folder. Kept as a
// string: a std::filesystem::path holds a list of its parts, which for the paths of a deep
// tree costs time and memory with every copy.
struct FileAt {
    FileAt() = default;
    // A plain path (meant to convert implicitly).
    FileAt(std::string shown) : path(std::move(shown)) {}                 // NOLINT
    FileAt(const char* shown) : path(shown) {}                            // NOLINT
    FileAt(const std::filesystem::path& shown) : path(shown.native()) {}  // NOLINT
    FileAt(std::string shown, std::shared_ptr<const OpenFolder> in)
        : path(std::move(shown)), folder(std::move(in)) {}

    // The folder the name below is relative to, as a descriptor for the *at calls.
    int Folder() const;
    // The name relative to Folder().
    std::string Name() const { return folder ? std::string(FileName()) : path; }
    // The last part of the path.
    std::string_view FileName() const;

    std::string path;
    std::shared_ptr<const OpenFolder> folder;
};
