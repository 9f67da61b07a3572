// SPDX-License-Identifier: MIT
#include "vcl/internal/Volumes.h"

#include <array>
#include <vector>

namespace vcl {
namespace {

// mountinfo writes a space, tab, newline and backslash in a field as \040, \011, \012, \134.
std::string Unescaped(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // An escape takes four characters, the backslash and three digits; a shorter tail is
        // copied as it stands.
        if (field[i] == '\\' && field.size() - i >= 4) {
            const std::string_view digits = field.substr(i + 1, 3);
            bool octal = true;
            int value = 0;
            for (const char digit : digits) {
                octal = octal && digit >= '0' && digit <= '7';
                value = value * 8 + (digit - '0');
            }
            // \040 gives 4 * 8 = 32, a space; \777 would give 511, which does not fit a byte, so
            // its characters stay literal.
            if (octal && value < 256) {
                text.push_back(static_cast<char>(value));
                // Skips the digits; the loop's own step passes the backslash.
                i += 3;
                continue;
            }
        }
        text.push_back(field[i]);
    }
    return text;
}

// The views point into the line's text, which must outlive them. Runs of spaces give no empty
// fields.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = line.find(' ', start);
        fields.push_back(line.substr(start, end - start));
        at = end == std::string_view::npos ? line.size() : end;
    }
    return fields;
}

// Whether `path` is `folder` or lies below it.
bool IsAtOrUnder(std::string_view path, std::string_view folder) {
    // The slash test keeps /media2 from counting as below /media.
    return path == folder ||
           (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

bool IsNetworkShare(const Mount& mount) {
    constexpr std::array<std::string_view, 8> kTypes = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "davfs", "fuse.davfs2"};
    for (const std::string_view type : kTypes) {
        if (mount.type == type) {
            return true;
        }
    }
    return false;
}

bool IsRealDevice(const Mount& mount) {
    return mount.source.starts_with("/dev/") && !mount.source.starts_with("/dev/loop");
}

}  // namespace

std::optional<Mount> ParseMountLine(std::string_view line) {
    // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
    const std::vector<std::string_view> fields = Fields(line);
    // The number of optional fields varies, so the "-" is searched for from index 6, just past the
    // six fixed fields; type and source are found relative to it.
    std::size_t separator = 6;
    while (separator < fields.size() && fields[separator] != "-") {
        ++separator;
    }
    if (fields.size() < 6 || separator + 2 >= fields.size()) {
        return std::nullopt;
    }
    // Unescaping comes after the split, so a mount point written /media/My\040Disk stays one field
    // and only then gets its space.
    return Mount{Unescaped(fields[3]), Unescaped(fields[4]), Unescaped(fields[separator + 1]),
                 Unescaped(fields[separator + 2])};
}

bool IsUserVolume(const Mount& mount, std::string_view home) {
    // Accepted before the device test, so a root file system without a device, such as an overlay,
    // is listed too.
    if (mount.mountPoint == "/") {
        return true;
    }
    if (mount.root != "/" || !(IsRealDevice(mount) || IsNetworkShare(mount))) {
        return false;
    }
    const bool removable = IsAtOrUnder(mount.mountPoint, "/media") ||
                           IsAtOrUnder(mount.mountPoint, "/run/media") ||
                           IsAtOrUnder(mount.mountPoint, "/mnt");
    // Home must be the mount point itself: with home /home/user, a volume mounted at /home does
    // not count.
    return removable || (!home.empty() && home != "/" && mount.mountPoint == home);
}

}  // namespace vcl
