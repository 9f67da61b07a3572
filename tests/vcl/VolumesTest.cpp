// SPDX-License-Identifier: MIT
#include "vcl/internal/Volumes.h"

#include <gtest/gtest.h>

namespace {

// Lines of /proc/self/mountinfo as desktops have them, each with whether its drive box lists it
// for a user whose home is /home/user.
TEST(Volumes, TheDriveBoxListsTheVolumesAUserRecognises) {
    struct Case {
        const char* line;
        bool listed;
    };
    const Case cases[] = {
        // The root file system, whatever it is mounted from.
        {"29 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw", true},
        {"21 0 0:19 / / rw - overlay overlay rw,lowerdir=/l,upperdir=/u", true},
        // The user's home as a volume of its own; another user's is not theirs to pick.
        {"40 29 8:3 / /home/user rw,relatime shared:20 - ext4 /dev/sda3 rw", true},
        {"40 29 8:3 / /home rw,relatime shared:20 - ext4 /dev/sda3 rw", false},
        {"41 29 8:4 / /home/other rw,relatime shared:21 - ext4 /dev/sda4 rw", false},
        // Disks and sticks under /media, /run/media and /mnt, names escaped as the kernel does.
        {"52 29 8:17 / /media/user/USB\\040STICK rw,nosuid - vfat /dev/sdb1 rw", true},
        {"53 29 8:33 / /run/media/user/Backup rw,nosuid - ext4 /dev/sdc1 rw", true},
        {"54 29 8:49 / /mnt/data rw - xfs /dev/sdd1 rw", true},
        {"55 29 11:0 / /media/cdrom0 ro - iso9660 /dev/sr0 ro", true},
        {"56 29 253:1 / /mnt/crypt rw - ext4 /dev/mapper/luks-1234 rw", true},
        // Network shares.
        {"60 29 0:50 / /mnt/nas rw - nfs4 nas:/export rw,vers=4.2", true},
        {"61 29 0:51 / /media/user/share rw - cifs //server/share rw", true},
        {"62 29 0:52 / /mnt/remote rw - fuse.sshfs user@host:/ rw", true},
        // Snaps (loop devices), boot partitions, pseudo and temporary file systems.
        {"70 29 7:0 / /snap/core22/864 ro,nodev - squashfs /dev/loop0 ro", false},
        {"71 29 7:1 / /mnt/image ro - iso9660 /dev/loop1 ro", false},
        {"72 29 259:1 / /boot/efi rw - vfat /dev/nvme0n1p1 rw", false},
        {"73 29 8:2 / /boot rw - ext4 /dev/sda2 rw", false},
        {"74 29 0:5 / /dev rw,nosuid - devtmpfs udev rw", false},
        {"75 29 0:22 / /proc rw - proc proc rw", false},
        {"76 29 0:23 / /sys rw - sysfs sysfs rw", false},
        {"77 29 0:26 / /run rw - tmpfs tmpfs rw", false},
        {"78 29 0:27 / /tmp rw - tmpfs tmpfs rw", false},
        {"79 29 0:28 / /mnt/ram rw - tmpfs tmpfs rw", false},
        {"80 29 0:29 / /run/user/1000/doc rw - fuse.portal portal rw", false},
        {"81 29 0:30 / /media/user/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw", false},
        // Bind mounts of a folder, as containers and sandboxes make them.
        {"90 29 8:17 /photos /mnt/photos rw - vfat /dev/sdb1 rw", false},
        {"91 29 259:2 /var/lib/docker /media/docker rw - ext4 /dev/nvme0n1p2 rw", false},
        // Other places: not where a user looks for their volumes.
        {"95 29 8:65 / /srv/data rw - ext4 /dev/sde1 rw", false},
        {"96 29 8:81 / /mediathek rw - ext4 /dev/sdf1 rw", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<vcl::Mount> mount = vcl::ParseMountLine(c.line);
        ASSERT_TRUE(mount.has_value());
        EXPECT_EQ(vcl::IsUserVolume(*mount, "/home/user"), c.listed);
    }
}

TEST(Volumes, AMountLineIsReadFieldByFieldWithItsEscapesUndone) {
    const std::optional<vcl::Mount> mount = vcl::ParseMountLine(
        "52 29 8:17 / /media/user/My\\040Disk\\134x rw,nosuid shared:5 master:1 - vfat /dev/sdb1 "
        "rw,uid=1000");
    ASSERT_TRUE(mount.has_value());
    EXPECT_EQ(mount->root, "/");
    EXPECT_EQ(mount->mountPoint, "/media/user/My Disk\\x");
    EXPECT_EQ(mount->type, "vfat");
    EXPECT_EQ(mount->source, "/dev/sdb1");

    // A backslash that starts no escape stays; a short line is no mount line.
    EXPECT_EQ(vcl::ParseMountLine("1 0 8:1 / /mnt/a\\x rw - ext4 /dev/sda1 rw")->mountPoint,
              "/mnt/a\\x");
    for (const char* line : {"", "29 1 259:2 / / rw", "29 1 259:2 / / rw shared:1 - ext4"}) {
        EXPECT_FALSE(vcl::ParseMountLine(line).has_value()) << line;
    }
}

}  // namespace
