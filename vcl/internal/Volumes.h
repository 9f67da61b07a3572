// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: which mounted file systems the drive boxes list, the volumes a user
// recognises as their disks and shares, read from the kernel's table of mounts.

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

#include <optional>
#include <string>
#include <string_view>

namespace vcl {

// One line of /proc/self/mountinfo, its escapes (\040 for a space) undone.
struct Mount {
    std::string root;        // the folder of the file system mounted: "/" unless a bind mount
    std::string mountPoint;  // where it is mounted
    std::string type;        // "ext4", "nfs4", "fuse.sshfs", ...
    std::string source;      // "/dev/sda1", "server:/export", "//server/share", ...
};

// Nothing when the line is not a mount line.
std::optional<Mount> ParseMountLine(std::string_view line);

// The rule, in one place. Listed: the root file system; the user's home (`home`) when it is a
// volume of its own; a volume mounted under /media, /run/media or /mnt. Each of the last two
// only when it is a real device (a block device other than a loop device, as snaps are
// mounted) or a network share (NFS, SMB, SSH, WebDAV). Never listed: pseudo file systems
// (proc, sysfs, cgroup, tmpfs, overlays and the like, which have no device), loop devices,
// the boot partitions, and bind mounts of a folder (containers and sandboxes make those).
bool IsUserVolume(const Mount& mount, std::string_view home);

}  // namespace vcl
