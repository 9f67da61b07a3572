// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/TestDrives.h"
#include "vcl/Drives.h"
#include "vcl/Exception.h"
#include "vcl/internal/DriveTable.h"

namespace {

using vcltest::UseDrives;

// Checks how folders are matched to drives, how a current folder is remembered for a drive, and
// what the running system reports. The vcl functions answer from the drive source last set, so a
// test sets its source before it asks them anything. The case of a removed start folder runs in a
// child process, because it changes the current folder and then exits.
TEST(Drives, TheDriveOfAFolderIsTheLongestRootAboveIt) {
    // Without its trailing slash "/media/usb/" equals "/media/usb", so four entries make three
    // drives, and the label given first, "USB", is the one kept.
    UseDrives({{"/", "root"}, {"/media/usb/", "USB"}, {"/media/usb", "again"}, {"/media", "m"}},
              "/home/user");
    // Roots are full paths without a trailing "/", one drive each, sorted.
    ASSERT_EQ(vcl::Drives().size(), 3u);
    EXPECT_EQ(vcl::Drives()[0], (TDrive{"/", "root"}));
    EXPECT_EQ(vcl::Drives()[1], (TDrive{"/media", "m"}));
    EXPECT_EQ(vcl::Drives()[2], (TDrive{"/media/usb", "USB"}));

    const std::pair<const char*, const char*> cases[] = {
        {"/", "/"},
        {"/home/user", "/"},
        {"/media", "/media"},
        {"/media/usb", "/media/usb"},
        {"/media/usb/photos/2024", "/media/usb"},
        {"/media/usb2", "/media"},  // a longer name is not a folder below the root
        {"/mediathek", "/"},
    };
    for (const auto& [folder, drive] : cases) {
        EXPECT_EQ(vcl::DriveOf(folder), drive) << folder;
    }

    UseDrives({{"/media/usb", "USB"}}, "/media/usb");
    EXPECT_EQ(vcl::DriveOf("/home"), "");  // no drive holds it
}

TEST(Drives, EachDriveRemembersItsCurrentFolder) {
    UseDrives({{"/", "root"}, {"/media/usb", "USB"}, {"/mnt/cd", "CD"}}, "/home/user/");
    EXPECT_EQ(vcl::StartFolder(), "/home/user");
    // The start folder on its own drive, the root everywhere else.
    EXPECT_EQ(vcl::CurrentFolderOf("/"), "/home/user");
    EXPECT_EQ(vcl::CurrentFolderOf("/media/usb"), "/media/usb");
    EXPECT_EQ(vcl::CurrentFolderOf("/mnt/cd"), "/mnt/cd");

    // RememberFolder is told no drive: the folder is filed under the drive that holds it. So the
    // photos folder becomes current for /media/usb, /tmp replaces /home/user for "/", and /mnt/cd
    // keeps its root.
    vcl::RememberFolder("/media/usb/photos");
    vcl::RememberFolder("/tmp");
    EXPECT_EQ(vcl::CurrentFolderOf("/media/usb"), "/media/usb/photos");
    EXPECT_EQ(vcl::CurrentFolderOf("/"), "/tmp");
    EXPECT_EQ(vcl::CurrentFolderOf("/mnt/cd"), "/mnt/cd");

    // A new source starts afresh.
    UseDrives({{"/", "root"}, {"/media/usb", "USB"}}, "/home/user");
    EXPECT_EQ(vcl::CurrentFolderOf("/media/usb"), "/media/usb");
}

TEST(Drives, TheSystemsDrivesHoldTheCurrentFolder) {
    const auto system = SystemDrives();
    const std::vector<TDrive> drives = system->Drives();
    EXPECT_EQ(system->StartFolder(), std::filesystem::current_path().string());
    UseDriveSource(SystemDrives());
    EXPECT_NE(vcl::DriveOf(std::filesystem::current_path().string()), "");
    for (const TDrive& drive : drives) {
        EXPECT_FALSE(drive.Label.empty()) << drive.Root;
    }
}

// In a fresh run of the test program, whose current folder is then removed.
void StartInARemovedFolder() {
    const std::string folder = (std::filesystem::temp_directory_path() / "bmpconv-cwd").string();
    std::filesystem::create_directories(folder);
    // Exit code 2 stands for a failed setup, 1 for a missing exception or another message, and 0
    // for the expected message, so the code tells which step went wrong.
    if (::chdir(folder.c_str()) != 0 || ::rmdir(folder.c_str()) != 0) {
        std::_Exit(2);
    }
    try {
        SystemDrives()->StartFolder();
    } catch (const Exception& e) {
        std::_Exit(e.Message() == "起動したフォルダが見つかりません。" ? 0 : 1);
    }
    std::_Exit(1);
}

// EXPECT_EXIT runs the function in a child process, so the test program keeps its own current
// folder. GoogleTest runs suites whose names end in DeathTest before the others.
TEST(DrivesDeathTest, AStartFolderThatIsGoneCannotBeShown) {
    EXPECT_EXIT(StartInARemovedFolder(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
