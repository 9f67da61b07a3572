// SPDX-License-Identifier: MIT
#include "vcl/internal/Folders.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>
#include <filesystem>
#include <string>

#include "support/TestDrives.h"
#include "support/Widgets.h"
#include "vcl/Application.h"
#include "vcl/DirectoryListBox.h"
#include "vcl/FileListBox.h"
#include "vcl/Form.h"

namespace {

// Names of ASCII alone take a path of their own; it must answer as fnmatch does.
TEST(MatchesMask, AnswersAsFnmatchIgnoringCase) {
    const char* masks[] = {"*.moe", "*",  "?", "a*b*c",    "*.MOE",   "??.moe", "a?c",
                           "*a",    "**", "",  "[ab].moe", "\\*.moe", "*.m?e",  "名前*.moe"};
    const char* names[] = {"a.moe", "A.MOE", "x.moe.bak", ".moe",      "ab.moe", "a",      "abc",
                           "aXbYc", "ac",    "abbc",      "moe",       "*.moe",  "b.moe",  "aa",
                           "",      "x.mae", "名前.moe",  "名前1.MOE", "é.moe",  "ABACADC"};
    for (const char* mask : masks) {
        for (const char* name : names) {
            EXPECT_EQ(vcl::MatchesMask(name, mask), ::fnmatch(mask, name, FNM_CASEFOLD) == 0)
                << "mask \"" << mask << "\", name \"" << name << "\"";
        }
    }
}

int Rows(const TControl* list) {
    return static_cast<QListWidget*>(vcltest::WidgetOf(list))->count();
}

// The pickers of a form being built read their start folder once between them; once the event
// loop has turned, a picker made later reads it afresh.
TEST(StartListing, PickersBuiltTogetherShareOneReadingAndALaterOneReadsAfresh) {
    const vcltest::ThreeDrives drives;
    TForm form(Application);
    const auto* folders = new TDirectoryListBox(&form);
    vcltest::Touch(drives.start + "/d.moe");
    std::filesystem::create_directory(drives.start + "/sub3");
    const auto* files = new TFileListBox(&form, "*.moe");
    EXPECT_EQ(files->ItemCount(), 3);  // a.moe, b.moe, c.moe: the folder as first read

    QCoreApplication::processEvents();
    const auto* laterFiles = new TFileListBox(&form, "*.moe");
    const auto* laterFolders = new TDirectoryListBox(&form);
    EXPECT_EQ(laterFiles->ItemCount(), 4);
    EXPECT_EQ(Rows(laterFolders), Rows(folders) + 1);
}

}  // namespace
