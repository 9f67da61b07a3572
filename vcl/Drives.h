// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

// A drive is a mounted volume, named by its root path ("/", "/media/usb"). The drive of a
// folder is the one whose root is the longest leading part of the folder's path. Each drive
// remembers a current folder, as the process does on the original platform: at first the
// folder the process started in for that folder's drive, the root for every other drive; then
// the last folder a picker entered on it. All of this is for the window's thread only.

struct TDrive {
    std::string Root;   // a full path, the drive's name
    std::string Label;  // the volume's label, else its device: shown beside the root

    bool operator==(const TDrive&) const = default;
};

// Where the pickers learn the machine's drives and the folder the process started in.
class TDriveSource {
  public:
    virtual ~TDriveSource() = default;
    virtual std::vector<TDrive> Drives() const = 0;
    virtual std::string StartFolder() const = 0;
};

// The system's: the mounted volumes, and the process's current folder (Exception when it is
// gone).
std::unique_ptr<TDriveSource> SystemDrives();

// The pickers read the drives when the first of them is made, and raise what the source
// raises then. Pickers made from now on use `source`, and every drive's current folder starts
// afresh. Until the first call the system's drives are used. Tests install drives of their own
// here.
void UseDriveSource(std::unique_ptr<TDriveSource> source);
