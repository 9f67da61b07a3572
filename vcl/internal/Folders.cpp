#include "vcl/internal/Folders.h"

#include <fnmatch.h>

#include <QString>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "vcl/internal/QtText.h"

namespace fs = std::filesystem;

namespace vcl {
namespace {

enum class Kind { Folder, File };

// The list control's alphabetical order: letter case ignored, then the bytes, so that names
// differing only in case keep one order.
void SortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = ToQString(a).compare(ToQString(b), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
}

template <class Keep>
std::optional<std::vector<std::string>> ReadNames(const std::string& folder, Kind kind, Keep keep) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code statusError;
        // Links count as what they point at; a broken one is neither.
        const fs::file_status status = it->status(statusError);
        const bool wanted =
            kind == Kind::Folder ? fs::is_directory(status) : fs::is_regular_file(status);
        if (!statusError && wanted && !name.starts_with('.') && keep(name)) {
            names.push_back(name);
        }
    }
    if (error) {  // the listing broke off
        return std::nullopt;
    }
    SortNames(names);
    return names;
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

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::optional<std::vector<std::string>> ReadSubFolders(const std::string& folder) {
    return ReadNames(folder, Kind::Folder, [](const std::string&) { return true; });
}

std::optional<std::vector<std::string>> ReadFiles(const std::string& folder,
                                                  const std::string& mask) {
    return ReadNames(folder, Kind::File, [&mask](const std::string& name) {
        return ::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    });
}

std::string CannotEnter(const std::string& folder) {
    return "フォルダ「" + folder + "」を開けません。";
}

}  // namespace vcl
