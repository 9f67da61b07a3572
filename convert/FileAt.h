// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// What a file is, whatever names lead to it: its device and its number there (on Windows
// its volume's serial number and its file index).
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

template <>
struct std::hash<FileId> {
    std::size_t operator()(const FileId& id) const noexcept {
        return std::hash<std::uint64_t>{}(id.inode * 31 + id.device);
    }
};

// A folder held open, so that the names looked up in it are looked up in that very folder,
// even when its path is swapped for a link while the files in it are read or written.
// Closed with its last holder. (Windows has no calls relative to a folder: there the names
// are looked up by their whole path, and the folder held open without leave to delete it
// cannot be renamed or removed meanwhile.)
class OpenFolder {
  public:
    // Takes over `handle`: a descriptor, or a HANDLE on Windows.
    explicit OpenFolder(std::intptr_t handle);
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();

    int Descriptor() const { return static_cast<int>(handle_); }
    // What the folder is; a default FileId when the system would not tell.
    FileId Id() const { return id_; }

  private:
    std::intptr_t handle_;
    FileId id_;
};

// `path` as UTF-8, the program's encoding of names: its own bytes on POSIX, where a name is
// any bytes; converted from UTF-16 on Windows. (A template, so that only the platform's
// branch is compiled.)
template <typename Path = std::filesystem::path>
std::string PathText(const Path& path) {
    if constexpr (std::is_same_v<typename Path::value_type, char>) {
        return path.native();
    } else {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }
}

// The path of the UTF-8 `text` (PathText's opposite).
template <typename Path = std::filesystem::path>
Path PathFromText(std::string_view text) {
    if constexpr (std::is_same_v<typename Path::value_type, char>) {
        return Path(text);
    } else {
        return Path(std::u8string(text.begin(), text.end()));
    }
}

// A file to read or write. `path` is how it is shown; it is found by its last part in
// `folder` when that is set, else by the whole path from the current folder. Kept as a
// string: a std::filesystem::path holds a list of its parts, which for the paths of a deep
// tree costs time and memory with every copy.
struct FileAt {
    FileAt() = default;
    // A plain path (meant to convert implicitly).
    FileAt(std::string shown) : path(std::move(shown)) {}                  // NOLINT
    FileAt(const char* shown) : path(shown) {}                             // NOLINT
    FileAt(const std::filesystem::path& shown) : path(PathText(shown)) {}  // NOLINT
    FileAt(std::string shown, std::shared_ptr<const OpenFolder> in)
        : path(std::move(shown)), folder(std::move(in)) {}

    // The folder the name below is relative to, as a descriptor for the *at calls (POSIX).
    int Folder() const;
    // The name relative to Folder().
    std::string Name() const { return folder ? std::string(FileName()) : path; }
    // The last part of the path (after the last '/', or '\' too on Windows).
    std::string_view FileName() const;

    std::string path;
    std::shared_ptr<const OpenFolder> folder;
};
