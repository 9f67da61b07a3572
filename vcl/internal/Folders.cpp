// SPDX-License-Identifier: MIT
#include "vcl/internal/Folders.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "vcl/internal/DriveTable.h"
#include "vcl/internal/QtText.h"

namespace fs = std::filesystem;

namespace vcl {
namespace {

enum class Kind { Folder, File, Other };

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Appends `value` (below 0x110000) in the UTF-8 pattern, whose byte order is the values' order.
void AppendOrdered(std::string& key, char32_t value) {
    if (value < 0x80) {
        key.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        key.push_back(static_cast<char>(0xC0 | (value >> 6)));
        key.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
        key.push_back(static_cast<char>(0xE0 | (value >> 12)));
        key.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        key.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
        key.push_back(static_cast<char>(0xF0 | (value >> 18)));
        key.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
        key.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        key.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
}

// A key whose byte order is the order of QString::compare ignoring case: that compares unit
// by unit, each UTF-16 unit folded on its own and a low surrogate together with the high one
// before it. Folding leaves ASCII as ASCII, only A-Z lowered.
std::string FoldedKey(const std::string& name) {
    std::string key;
    key.reserve(name.size());
    if (IsAscii(name)) {
        for (const char c : name) {
            key.push_back(Lower(c));
        }
        return key;
    }
    char32_t last = 0;
    for (const QChar unit : ToQString(name)) {
        char32_t code = unit.unicode();
        if (QChar::isLowSurrogate(code) && QChar::isHighSurrogate(last)) {
            code = QChar::surrogateToUcs4(last, code);
        }
        last = unit.unicode();
        AppendOrdered(key, QChar::toCaseFolded(code));
    }
    return key;
}

// 8 of the key's bytes from `from` as a number of the same order (keys hold no NUL).
std::uint64_t BytesAt(const std::string& key, std::size_t from) {
    std::uint64_t bytes = 0;
    for (std::size_t i = from; i < from + 8; ++i) {
        bytes = bytes << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    }
    return bytes;
}

// The list control's alphabetical order: letter case ignored, then the bytes, so that names
// differing only in case keep one order. Each name is folded once, not once per comparison,
// and most comparisons end within the keys' first 16 bytes, kept beside the index.
void SortNames(std::vector<std::string>& names) {
    std::vector<std::string> keys;
    keys.reserve(names.size());
    struct Row {
        std::uint64_t head, next;  // the key's bytes 0-7 and 8-15
        std::size_t index;
    };
    std::vector<Row> rows;
    rows.reserve(names.size());
    for (const std::string& name : names) {
        keys.push_back(FoldedKey(name));
        rows.push_back({BytesAt(keys.back(), 0), BytesAt(keys.back(), 8), rows.size()});
    }
    std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        if (a.head != b.head) {
            return a.head < b.head;
        }
        if (a.next != b.next) {
            return a.next < b.next;
        }
        const int order = keys[a.index].compare(keys[b.index]);
        return order != 0 ? order < 0 : names[a.index] < names[b.index];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const Row& row : rows) {
        sorted.push_back(std::move(names[row.index]));
    }
    names = std::move(sorted);
}

// What a folder's entry is. The type comes with the entry; only links (which count as what
// they point at; a broken one is neither) and file systems that give no type cost a stat.
Kind KindOf(DIR* folder, const dirent& entry) {
    unsigned char type = entry.d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat status {};
        if (::fstatat(::dirfd(folder), entry.d_name, &status, 0) != 0) {
            return Kind::Other;
        }
        type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    return type == DT_DIR ? Kind::Folder : type == DT_REG ? Kind::File : Kind::Other;
}

// "*" and "?" over ASCII text, letter case ignored: what fnmatch answers for it, byte by byte.
bool AsciiMatches(std::string_view name, std::string_view mask) {
    std::size_t n = 0, m = 0;
    std::size_t starAt = std::string_view::npos,
                resumeAt = 0;  // the last "*" and where it took up to
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starAt = m++;
            resumeAt = n;
        } else if (m < mask.size() && (mask[m] == '?' || Lower(mask[m]) == Lower(name[n]))) {
            ++m;
            ++n;
        } else if (starAt != std::string_view::npos) {
            m = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') {
        ++m;
    }
    return m == mask.size();
}

// One pass over the folder: its sub-folders when `subFolders`, its plain files when `files`,
// only those that match `*mask` when a mask is given (tested before the entry's kind, which
// may cost a stat).
std::optional<FolderListing> ReadListing(const std::string& folder, bool subFolders, bool files,
                                         const std::string* mask) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) {
        return std::nullopt;
    }
    FolderListing listing;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) {  // the listing broke off
                return std::nullopt;
            }
            break;
        }
        // Hidden names, "." and ".." among them, are never listed.
        if (entry->d_name[0] == '.') {
            continue;
        }
        const bool fileWanted = files && (mask == nullptr || MatchesMask(entry->d_name, *mask));
        if (!fileWanted && !subFolders) {
            continue;
        }
        const Kind kind = KindOf(dir.get(), *entry);
        if (kind == Kind::Folder && subFolders) {
            listing.subFolders.emplace_back(entry->d_name);
        } else if (kind == Kind::File && fileWanted) {
            listing.files.emplace_back(entry->d_name);
        }
    }
    SortNames(listing.subFolders);
    SortNames(listing.files);
    return listing;
}

}  // namespace

std::string NormalFolder(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    std::error_code error;
    fs::path full = fs::absolute(fs::path(path), error);
    if (error) {
        full = fs::path(path);
    }
    std::string normal = full.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

std::optional<std::vector<std::string>> ReadSubFolders(const std::string& folder) {
    std::optional<FolderListing> listing = ReadListing(folder, true, false, nullptr);
    return listing ? std::optional(std::move(listing->subFolders)) : std::nullopt;
}

std::optional<std::vector<std::string>> ReadFiles(const std::string& folder,
                                                  const std::string& mask) {
    std::optional<FolderListing> listing = ReadListing(folder, false, true, &mask);
    return listing ? std::optional(std::move(listing->files)) : std::nullopt;
}

const FolderListing* StartListing() {
    static std::optional<std::pair<std::string, std::optional<FolderListing>>> read;
    const std::string& start = StartFolder();
    if (!read || read->first != start) {
        read.emplace(start, ReadListing(start, true, true, nullptr));
        // Dropped as the event loop next turns: a later look at the folder reads it afresh.
        QTimer::singleShot(0, qApp, [] { read.reset(); });
    }
    return read->second ? &*read->second : nullptr;
}

// fnmatch folds the letter case through the locale's wide characters, which costs more than
// reading the entry; for names and masks of ASCII alone, the common case, AsciiMatches gives
// its answer.
bool MatchesMask(const char* name, const std::string& mask) {
    const std::string_view text(name);
    if (IsAscii(text) && IsAscii(mask) && mask.find_first_of("[\\") == std::string::npos) {
        return AsciiMatches(text, mask);
    }
    return ::fnmatch(mask.c_str(), name, FNM_CASEFOLD) == 0;
}

std::vector<std::string> Matching(const std::vector<std::string>& names, const std::string& mask) {
    std::vector<std::string> matching;
    matching.reserve(names.size());
    for (const std::string& name : names) {
        if (MatchesMask(name.c_str(), mask)) {
            matching.push_back(name);
        }
    }
    return matching;
}

std::string CannotEnter(const std::string& folder) {
    return "フォルダ「" + folder + "」を開けません。";
}

}  // namespace vcl
