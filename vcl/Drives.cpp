// SPDX-License-Identifier: MIT
#include "vcl/Drives.h"

#include <QFile>
#include <QStorageInfo>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <system_error>

#include "vcl/Exception.h"
#include "vcl/internal/DriveTable.h"
#include "vcl/internal/Folders.h"
#include "vcl/internal/QtText.h"
#include "vcl/internal/Volumes.h"

namespace {

class MountedVolumes : public TDriveSource {
  public:
    // The volumes the user recognises (vcl/internal/Volumes.h), each named by its label, else
    // its device. Without the kernel's table of mounts, the root alone.
    std::vector<TDrive> Drives() const override {
        std::vector<TDrive> drives;
        std::ifstream table("/proc/self/mountinfo");
        const char* home = std::getenv("HOME");
        std::string line;
        while (std::getline(table, line)) {
            const std::optional<vcl::Mount> mount = vcl::ParseMountLine(line);
            if (!mount || !vcl::IsUserVolume(*mount, home != nullptr ? home : "")) {
                continue;
            }
            const QStorageInfo volume(
                QFile::decodeName(QByteArray::fromStdString(mount->mountPoint)));
            // The root stays whatever it says: every folder has a drive.
            if (mount->mountPoint != "/" && (!volume.isValid() || !volume.isReady())) {
                continue;
            }
            const std::string label =
                volume.name().isEmpty() ? mount->source : vcl::ToStdString(volume.name());
            drives.push_back({mount->mountPoint, label});
        }
        if (drives.empty()) {
            drives.push_back({"/", "/"});
        }
        return drives;
    }

    // A current folder that no longer exists (removed while the program started) cannot be
    // shown by any picker: the window cannot be made, which start-up reports.
    std::string StartFolder() const override {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::current_path(error);
        if (error) {
            throw Exception("起動したフォルダが見つかりません。");
        }
        return folder.string();
    }
};

struct DriveTable {
    std::vector<TDrive> drives;
    std::string startFolder;
    std::map<std::string, std::string> currentFolders;  // by root
};

DriveTable MakeTable(const TDriveSource& source) {
    DriveTable table;
    for (TDrive& drive : source.Drives()) {
        // Normalised before the comparison, so that both roots are in the same form; of several
        // entries with one root the first keeps its label.
        drive.Root = vcl::NormalFolder(drive.Root);
        const bool known = std::any_of(table.drives.begin(), table.drives.end(),
                                       [&](const TDrive& d) { return d.Root == drive.Root; });
        if (!known) {  // a volume mounted twice at one place is one drive
            table.drives.push_back(std::move(drive));
        }
    }
    std::sort(table.drives.begin(), table.drives.end(),
              [](const TDrive& a, const TDrive& b) { return a.Root < b.Root; });
    table.startFolder = vcl::NormalFolder(source.StartFolder());
    return table;
}

std::optional<DriveTable>& Installed() {
    static std::optional<DriveTable> table;
    return table;
}

DriveTable& Table() {
    std::optional<DriveTable>& table = Installed();
    if (!table) {
        // If the source raises, the table stays empty and the next call tries again.
        table = MakeTable(*SystemDrives());
    }
    return *table;
}

// Whether `folder` is `root` or lies below it.
bool IsUnder(const std::string& folder, const std::string& root) {
    if (folder.compare(0, root.size(), root) != 0) {
        return false;
    }
    // A shared prefix is not enough: /mnt/usb2 begins with /mnt/usb, but its next character is 2,
    // not /. A root of / already ends in the separator, so /home passes without that test.
    return folder.size() == root.size() || root.back() == '/' || folder[root.size()] == '/';
}

}  // namespace

std::unique_ptr<TDriveSource> SystemDrives() {
    return std::make_unique<MountedVolumes>();
}

void UseDriveSource(std::unique_ptr<TDriveSource> source) {
    // Drops the remembered folders along with the old drives. The new table is complete before the
    // assignment, so a source that raises leaves the old one in place.
    Installed() = MakeTable(*source);
}

namespace vcl {

const std::vector<TDrive>& Drives() {
    return Table().drives;
}

const std::string& StartFolder() {
    return Table().startFolder;
}

std::string DriveOf(const std::string& folder) {
    std::string best;
    bool found = false;
    for (const TDrive& drive : Table().drives) {
        // The longest matching root wins: with drives / and /mnt/usb, the folder /mnt/usb/a
        // belongs to /mnt/usb. A folder under no drive gives an empty string.
        if (IsUnder(folder, drive.Root) && (!found || drive.Root.size() > best.size())) {
            best = drive.Root;
            found = true;
        }
    }
    return best;
}

// The folder last remembered for the drive comes first, then the start folder if it lies on this
// drive, else the root itself.
std::string CurrentFolderOf(const std::string& root) {
    DriveTable& table = Table();
    if (const auto it = table.currentFolders.find(root); it != table.currentFolders.end()) {
        return it->second;
    }
    if (!root.empty() && DriveOf(table.startFolder) == root) {
        return table.startFolder;
    }
    return root;
}

void RememberFolder(const std::string& folder) {
    Table().currentFolders[DriveOf(folder)] = folder;
}

}  // namespace vcl
