// SPDX-License-Identifier: MIT
#include "vcl/internal/Folders.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Input.h"
#include "support/TempDir.h"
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

// Names placed by their first 8 folded bytes, compared beyond them only where those are shared:
// runs that share 8 and 16 bytes, differ in case or length just past them, and mix names of
// ASCII alone with names that are folded, come out in QString's order ignoring case, then bytes.
TEST(ReadFiles, SortsAsQStringIgnoringCaseThenBytes) {
    const moetest::TempDir folder;
    const char* heads[] = {"",
                           "a",
                           "A",
                           "abcdefgh",
                           "ABCDEFGH",
                           "abcdefg",
                           "abcdefgé",
                           "abcdefgÉ",
                           "abcdefghijklmnop",
                           "abcdefghIJKLMNOP",
                           "ß",
                           "SS",
                           "\u212A",
                           "k",
                           "_",
                           "~"};
    const char* tails[] = {"", "a", "A", "é", "É", "_", "1", "ijklmnopq", "IJKLMNOPq"};
    const char* ends[] = {".moe", ".MOE", "x"};
    std::vector<std::string> names;
    for (const char* head : heads) {
        for (const char* tail : tails) {
            for (const char* end : ends) {
                const std::string name = std::string(head) + tail + end;
                if (name[0] != '.' && std::find(names.begin(), names.end(), name) == names.end()) {
                    names.push_back(name);
                    vcltest::Touch((folder / name).string());
                }
            }
        }
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    EXPECT_EQ(vcl::ReadFiles(folder.Path().string(), "*"), names);
}

int Rows(const TControl* list) {
    return qobject_cast<QAbstractItemView*>(vcltest::WidgetOf(list))->model()->rowCount();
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

// File lists built together show the part of the one reading that their masks match, each
// name in its row.
TEST(StartListing, EachFileListShowsWhatItsMaskMatchesOfTheOneReading) {
    const vcltest::ThreeDrives drives;
    for (const char* name : {"B.txt", "d.MOE", "e.txt"}) {
        vcltest::Touch(drives.start + "/" + name);
    }
    TForm form(Application);
    const auto* moe = new TFileListBox(&form, "*.moe");
    const auto* txt = new TFileListBox(&form, "*.TXT");
    const auto* all = new TFileListBox(&form);
    const auto items = [](const TFileListBox* list) {
        std::vector<std::string> names;
        for (int i = 0; i < list->ItemCount(); ++i) {
            names.push_back(list->Item(i));
        }
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(items(moe), (Names{"a.moe", "b.moe", "c.moe", "d.MOE"}));
    EXPECT_EQ(items(txt), (Names{"B.txt", "e.txt"}));
    EXPECT_EQ(items(all), (Names{"a.moe", "b.moe", "B.txt", "c.moe", "d.MOE", "e.txt"}));
    EXPECT_EQ(vcltest::RowTexts(*txt), (Names{"B.txt", "e.txt"}));
    EXPECT_EQ(txt->Item(2), "");
}

}  // namespace
