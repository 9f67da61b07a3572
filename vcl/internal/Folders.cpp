// SPDX-License-Identifier: MIT
#include "vcl/internal/Folders.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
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

// Eight bytes at a time: a big folder's names are each looked at more than once.
bool IsAscii(std::string_view text) {
    std::uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, text.data() + i, 8);
        bits |= eight;
    }
    for (; i < text.size(); ++i) {
        bits |= static_cast<unsigned char>(text[i]);
    }
    return (bits & 0x8080808080808080) == 0;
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
std::string FoldedKey(std::string_view name) {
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

// A folder's names as they are read: one after another in one buffer, so that a big folder's
// names cost no allocation each.
class NameBuffer {
  public:
    void Add(std::string_view name) {
        bytes_.append(name);
        ends_.push_back(bytes_.size());
    }
    std::size_t Count() const { return ends_.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t start = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(start, ends_[i] - start);
    }

  private:
    std::string bytes_;
    std::vector<std::size_t> ends_;
};

// 8 of a folded key's bytes from `from` as a number of the same order (keys hold no NUL): of
// `text` itself, or of `text` (ASCII alone) lowered.
std::uint64_t BytesAt(std::string_view text, bool lower, std::size_t from) {
    unsigned char part[8] = {};
    const std::size_t count = from < text.size() ? std::min<std::size_t>(8, text.size() - from) : 0;
    if (count == 8) {
        std::memcpy(part, text.data() + from, 8);  // most names: one load, not a call
    } else if (count > 0) {
        std::memcpy(part, text.data() + from, count);
    }
    std::uint64_t bytes = 0;
    for (const unsigned char c : part) {
        bytes = bytes << 8 | c;
    }
    if (lower) {
        // All eight at once: each byte is below 0x80, so no sum carries into the next byte, and
        // a byte's top bit ends up set where it lies in A-Z.
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        const std::uint64_t upper =
            (bytes + kOnes * (0x80 - 'A')) & ~(bytes + kOnes * (0x80 - 'Z' - 1)) & kOnes * 0x80;
        bytes |= upper >> 2;  // 0x80 >> 2 is the bit that lowers a letter
    }
    return bytes;
}

// A name's place in the order: 8 of its folded key's bytes, and where the name and (for a
// name not ASCII alone) its key are.
struct Row {
    std::uint64_t bytes;
    std::uint32_t index;
    std::uint32_t key;  // in the keys, or kNoKey: the name lowered is its key
};
constexpr std::uint32_t kNoKey = UINT32_MAX;

// Sorts `rows` by their bytes, stably: a pass for each byte, from the last, leaving out the
// bytes that all rows share. No comparison of two rows, so no guess the processor gets wrong.
void SortByBytes(std::vector<Row>& rows) {
    std::array<std::array<std::size_t, 257>, 8> counts{};
    for (const Row& row : rows) {
        for (int digit = 0; digit < 8; ++digit) {
            ++counts[digit][(row.bytes >> (8 * digit) & 0xFF) + 1];
        }
    }
    std::vector<Row> sorted(rows.size());
    for (int digit = 0; digit < 8; ++digit) {
        std::array<std::size_t, 257>& starts = counts[digit];
        if (std::find(starts.begin(), starts.end(), rows.size()) != starts.end()) {
            continue;  // one byte value for all
        }
        for (std::size_t value = 1; value < starts.size(); ++value) {
            starts[value] += starts[value - 1];
        }
        for (const Row& row : rows) {
            sorted[starts[row.bytes >> (8 * digit) & 0xFF]++] = row;
        }
        rows.swap(sorted);
    }
}

// The list control's alphabetical order: letter case ignored, then the bytes, so that names
// differing only in case keep one order. Each name is placed by its folded key's first 8
// bytes, and only names that share them are compared, most of them within the next 8 bytes.
// Names of ASCII alone (most) are lowered as they are read rather than folded into a key.
std::vector<std::string> SortedNames(const NameBuffer& names) {
    std::vector<std::string> keys;
    std::vector<Row> rows;
    rows.reserve(names.Count());
    for (std::size_t i = 0; i < names.Count(); ++i) {
        std::uint32_t key = kNoKey;
        if (!IsAscii(names[i])) {
            key = static_cast<std::uint32_t>(keys.size());
            keys.push_back(FoldedKey(names[i]));
        }
        rows.push_back({0, static_cast<std::uint32_t>(i), key});
    }
    const auto keyOf = [&](const Row& row) {
        return row.key == kNoKey ? names[row.index] : std::string_view(keys[row.key]);
    };
    const auto bytesAt = [&](const Row& row, std::size_t from) {
        return BytesAt(keyOf(row), row.key == kNoKey, from);
    };
    for (Row& row : rows) {
        row.bytes = bytesAt(row, 0);
    }
    SortByBytes(rows);
    // The folded keys' bytes from 16 on.
    const auto tailOrder = [&](const Row& a, const Row& b) {
        const std::string_view x = keyOf(a);
        const std::string_view y = keyOf(b);
        for (std::size_t i = 16; i < x.size() && i < y.size(); ++i) {
            const auto cx = static_cast<unsigned char>(a.key == kNoKey ? Lower(x[i]) : x[i]);
            const auto cy = static_cast<unsigned char>(b.key == kNoKey ? Lower(y[i]) : y[i]);
            if (cx != cy) {
                return cx < cy ? -1 : 1;
            }
        }
        return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    };
    // Rows that share their first 8 bytes take the next 8 in their place.
    for (auto run = rows.begin(); run != rows.end();) {
        const auto end =
            std::find_if(run, rows.end(), [&](const Row& row) { return row.bytes != run->bytes; });
        if (end - run == 1) {
            run = end;
            continue;
        }
        for (auto row = run; row != end; ++row) {
            row->bytes = bytesAt(*row, 8);
        }
        std::sort(run, end, [&](const Row& a, const Row& b) {
            if (a.bytes != b.bytes) {
                return a.bytes < b.bytes;
            }
            const int order = tailOrder(a, b);
            return order != 0 ? order < 0 : names[a.index] < names[b.index];
        });
        run = end;
    }
    std::vector<std::string> sorted;
    sorted.reserve(rows.size());
    for (const Row& row : rows) {
        sorted.emplace_back(names[row.index]);
    }
    return sorted;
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
    // Past the last "*", the mask takes the name's last characters one for one: they are
    // compared first, where most names that fail do, and the rest is what the "*" ends.
    if (const std::size_t star = mask.rfind('*'); star != std::string_view::npos) {
        const std::string_view tail = mask.substr(star + 1);
        if (tail.size() > name.size()) {
            return false;
        }
        const std::string_view end = name.substr(name.size() - tail.size());
        for (std::size_t i = 0; i < tail.size(); ++i) {
            if (tail[i] != '?' && Lower(tail[i]) != Lower(end[i])) {
                return false;
            }
        }
        name.remove_suffix(tail.size());
        mask = mask.substr(0, star + 1);
        if (mask == "*") {
            return true;
        }
    }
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

// A mask that names are tested against one after another, as fnmatch with FNM_CASEFOLD judges
// them. fnmatch folds the letter case through the locale's wide characters, which costs more
// than reading the entry; for names and masks of ASCII alone, the common case, AsciiMatches
// gives its answer.
class MaskTest {
  public:
    explicit MaskTest(const std::string& mask)
        : mask_(mask), plain_(IsAscii(mask) && mask.find_first_of("[\\") == std::string::npos) {}

    // `name` is followed by a NUL.
    bool operator()(std::string_view name) const {
        return plain_ && IsAscii(name) ? AsciiMatches(name, mask_)
                                       : ::fnmatch(mask_.c_str(), name.data(), FNM_CASEFOLD) == 0;
    }

  private:
    const std::string& mask_;
    bool plain_;
};

// One pass over the folder: its sub-folders when `subFolders`, its plain files when `files`,
// only those that match `*mask` when a mask is given (tested before the entry's kind, which
// may cost a stat).
std::optional<FolderListing> ReadListing(const std::string& folder, bool subFolders, bool files,
                                         const std::string* mask) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) {
        return std::nullopt;
    }
    std::optional<MaskTest> test;
    if (mask != nullptr) {
        test.emplace(*mask);
    }
    NameBuffer folderNames, fileNames;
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
        const bool fileWanted = files && (!test || (*test)(entry->d_name));
        if (!fileWanted && !subFolders) {
            continue;
        }
        const Kind kind = KindOf(dir.get(), *entry);
        if (kind == Kind::Folder && subFolders) {
            folderNames.Add(entry->d_name);
        } else if (kind == Kind::File && fileWanted) {
            fileNames.Add(entry->d_name);
        }
    }
    return FolderListing{SortedNames(folderNames), SortedNames(fileNames)};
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

std::shared_ptr<const FolderListing> StartListing() {
    static std::optional<std::pair<std::string, std::shared_ptr<const FolderListing>>> read;
    const std::string& start = StartFolder();
    if (!read || read->first != start) {
        std::optional<FolderListing> listing = ReadListing(start, true, true, nullptr);
        read.emplace(
            start, listing ? std::make_shared<const FolderListing>(std::move(*listing)) : nullptr);
        // Dropped as the event loop next turns: a later look at the folder reads it afresh.
        QTimer::singleShot(0, qApp, [] { read.reset(); });
    }
    return read->second;
}

bool MatchesMask(const char* name, const std::string& mask) {
    return MaskTest(mask)(name);
}

std::vector<std::uint32_t> Matching(const std::vector<std::string>& names,
                                    const std::string& mask) {
    const MaskTest test(mask);
    std::vector<std::uint32_t> matching;
    matching.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (test(names[i])) {
            matching.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return matching;
}

std::string CannotEnter(const std::string& folder) {
    return "フォルダ「" + folder + "」を開けません。";
}

}  // namespace vcl
