// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MainWindowTest.h"
#include "convert/MoeName.h"
#include "support/Input.h"
#include "support/TempDir.h"
#include "support/TestDrives.h"
#include "ui/CnvMain.h"
#include "ui/OpenPaths.h"
#include "vcl/Application.h"
#include "vcl/Params.h"

namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;
using vcltest::Touch;

TEST(ChooseFolderToOpen, TheFirstFolderOrMoeFileDecidesAndTheRestIsPassedOver) {
    moetest::TempDir top;
    const std::string d = (top / "d").string(), e = (top / "e").string();
    fs::create_directories(d + "/sub");
    fs::create_directories(e);
    // The last entry makes "dir.moe" a folder, since creating the parent of "/dir.moe/x" creates
    // it; the parent of the other four is `d` itself, which already exists by then.
    for (const char* name : {"/a.moe", "/B.MOE", "/notes.txt", "/.hidden.moe", "/dir.moe/x"}) {
        fs::create_directories(fs::path(d + name).parent_path());
        Touch(d + name);
    }
    Touch(e + "/c.moe");
    const std::string missing = d + "/missing.moe";

    // An `open` of nullopt means no path counted, while a FolderToOpen with an empty set of names
    // means a folder is opened with nothing selected in it.
    struct Case {
        const char* what;
        std::vector<std::string> paths;
        std::optional<FolderToOpen> open;
    };
    // Deciding the folder and gathering names are separate: in {d, d/a.moe} the folder `d` decides
    // and a.moe is still selected, while in {e/c.moe, d} the file has already settled on `e`, so
    // `d` is passed over. Paths come back normalised, so "d/" and "d/sub/../a.moe" both yield
    // plain `d`.
    const std::vector<Case> cases = {
        {"a folder", {d}, FolderToOpen{d, {}}},
        {"a folder with a trailing separator", {d + "/"}, FolderToOpen{d, {}}},
        {"files of one folder, any letter case",
         {d + "/a.moe", d + "/B.MOE"},
         FolderToOpen{d, Names{"a.moe", "B.MOE"}}},
        {"files of two folders: the first one's",
         {d + "/a.moe", e + "/c.moe", d + "/B.MOE"},
         FolderToOpen{d, Names{"a.moe", "B.MOE"}}},
        {"a file, then another folder", {e + "/c.moe", d}, FolderToOpen{e, Names{"c.moe"}}},
        {"a folder, then a file in it", {d, d + "/a.moe"}, FolderToOpen{d, Names{"a.moe"}}},
        {"a folder, then another", {d + "/sub", d}, FolderToOpen{d + "/sub", {}}},
        {"a missing path first", {missing, e + "/c.moe"}, FolderToOpen{e, Names{"c.moe"}}},
        {"a file that is no MOE file first",
         {d + "/notes.txt", e + "/c.moe"},
         FolderToOpen{e, Names{"c.moe"}}},
        {"a path with . and ..", {d + "/sub/../a.moe"}, FolderToOpen{d, Names{"a.moe"}}},
        {"only a missing path", {missing}, std::nullopt},
        {"only a file that is no MOE file", {d + "/notes.txt"}, std::nullopt},
        {"a hidden MOE file", {d + "/.hidden.moe"}, std::nullopt},
        {"a folder named like a MOE file", {d + "/dir.moe"}, FolderToOpen{d + "/dir.moe", {}}},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChooseFolderToOpen(c.paths), c.open);
    }
}

// The window as the program starts it with a command line, on the tests' drives; B's folder
// "inner" holds x.moe, y.moe, z.moe and notes.txt.
class OpenPathsTest : public ::testing::Test {
  protected:
    // `inner` is built from `drives`, so `drives` has to stay declared before it: members are
    // initialised in the order of their declaration.
    OpenPathsTest() : inner(drives.bRoot + "/inner") {
        for (const char* name : {"x.moe", "y.moe", "z.moe", "notes.txt"}) {
            Touch(inner + "/" + name);
        }
    }
    // The command line set by Start would outlast the fixture, so it is emptied here for the tests
    // that open a window afterwards.
    ~OpenPathsTest() override { SetCommandLine({}); }

    // May be called several times in one test. The command line is set before the window is
    // constructed, and on a repeated call the new window is built before the assignment frees the
    // old one.
    void Start(std::vector<std::string> arguments) {
        // The program's own name takes the first place, as in argv, so the paths begin at index 1.
        arguments.insert(arguments.begin(), "bmpconv");
        SetCommandLine(arguments);
        window = std::make_unique<TMainWindow>(Application);
        // The drive boxes' first reports, which must find the pickers in step.
        driveReports = 0;
        // Hooked up before Show and before events are processed, so that no report is missed; the
        // wait below needs one from each of the two boxes.
        CountDriveReports(*window, driveReports);
        window->Show();
        QApplication::setActiveWindow(vcltest::WidgetOf(window));
        EXPECT_TRUE(QTest::qWaitForWindowActive(vcltest::WidgetOf(window)));
        EXPECT_TRUE(vcltest::WaitFor([&] { return driveReports == 2; }));
    }

    // Both sides in `folder`, on the drive `root`, and the entries selected.
    void ExpectOpen(const std::string& folder, const std::string& root, const Names& selected) {
        // Folder lists, labels and drive boxes are compared one by one, so a part that lags behind
        // the others is named by the failing line.
        EXPECT_EQ(window->SrcFold->Directory(), folder);
        EXPECT_EQ(window->DstFold->Directory(), folder);
        EXPECT_EQ(window->FileList->Directory(), folder);
        EXPECT_EQ(window->SrcLabel->Caption(), folder);
        EXPECT_EQ(window->DstLabel->Caption(), folder);
        EXPECT_EQ(window->SrcDrive->Drive(), root);
        EXPECT_EQ(window->DstDrive->Drive(), root);
        Names seen;
        // Selected rows are collected by name into a set, so row order plays no part, and a row
        // selected by mistake fails the comparison just as a missing one does.
        for (int i = 0; i < window->FileList->ItemCount(); ++i) {
            if (window->FileList->Selected(i)) {
                seen.insert(window->FileList->Item(i));
            }
        }
        EXPECT_EQ(seen, selected);
    }

    // `window` stays the last member: it is then destroyed first, while the counter its handlers
    // refer to and the drives' folders still exist.
    vcltest::ThreeDrives drives;
    const std::string inner;
    int driveReports = 0;
    std::unique_ptr<TMainWindow> window;
};

TEST_F(OpenPathsTest, AFolderOnAnotherDriveIsSourceAndDestination) {
    Start({inner});
    ExpectOpen(inner, drives.bRoot, {});
    EXPECT_EQ(vcltest::RowTexts(*window->FileList),
              (std::vector<std::string>{"x.moe", "y.moe", "z.moe"}));
}

TEST_F(OpenPathsTest, FilesOpenTheirFolderWithThemSelected) {
    // y.moe lies between the two in the list and must stay unselected, which a selection made as a
    // range would not achieve.
    Start({inner + "/x.moe", inner + "/z.moe"});
    ExpectOpen(inner, drives.bRoot, {"x.moe", "z.moe"});
}

TEST_F(OpenPathsTest, FilesOfASecondFolderAreNotSelected) {
    // The file from the other folder sits in the middle, so z.moe shows that gathering goes on
    // after a path was passed over.
    Start({inner + "/y.moe", drives.start + "/a.moe", inner + "/z.moe"});
    ExpectOpen(inner, drives.bRoot, {"y.moe", "z.moe"});
}

TEST_F(OpenPathsTest, NothingThatCountsStartsAsWithoutArguments) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {inner + "/missing.moe"}, {inner + "/notes.txt"}}) {
        SCOPED_TRACE(arguments.empty() ? "no arguments" : arguments[0]);
        // Each pass replaces the window of the pass before, and Start sets the report counter back
        // to zero for it.
        Start(arguments);
        ExpectOpen(drives.start, drives.aRoot, {});
        EXPECT_EQ(window->FileList->SelCount(), 0);
    }
}

// The file list's mask and the window's arguments follow the one MOE file name rule.
TEST_F(OpenPathsTest, TheListAndTheArgumentsTakeExactlyTheMoeFileNames) {
    const std::string folder = inner + "/names";
    fs::create_directory(folder);
    std::vector<std::string> arguments;
    std::vector<std::string> listed;
    for (const char* name : {".A.MOE", ".moe", "B.MOE", "a.moe", "amoe", "c.MoE", "d.moe.txt",
                             "ev01.part1.moe", "moe"}) {
        Touch(folder + "/" + name);
        arguments.push_back(folder + "/" + name);
        // `listed` is filled by the rule itself and then held against a fixed list, so a change to
        // the rule fails here instead of shifting both sides of the later comparisons together.
        if (IsMoeFileName(name)) {
            listed.push_back(name);
        }
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"B.MOE", "a.moe", "c.MoE", "ev01.part1.moe"}));
    // A name that does not count comes first: the first one that counts decides the folder.
    Start(arguments);
    ExpectOpen(folder, drives.bRoot, Names(listed.begin(), listed.end()));
    const std::vector<std::string> rows = vcltest::RowTexts(*window->FileList);
    // Compared as sets: this checks which names have rows, not the order of the rows.
    EXPECT_EQ(Names(rows.begin(), rows.end()), Names(listed.begin(), listed.end()));
}

TEST_F(OpenPathsTest, DropsOnTheIdleWindowOpenAsArgumentsDo) {
    Start({});
    // notes.txt is passed over and y.moe decides the folder, so the window moves from drive A to B
    // although it started without arguments.
    EXPECT_TRUE(vcltest::DropFiles(*window, {inner + "/y.moe", inner + "/notes.txt"}));
    ExpectOpen(inner, drives.bRoot, {"y.moe"});

    // A drop in the folder shown selects exactly what was dropped.
    EXPECT_TRUE(vcltest::DropFiles(*window, {inner + "/x.moe", inner + "/z.moe"}));
    // y.moe, selected by the drop before, is no longer selected: a drop replaces the selection and
    // does not add to it.
    ExpectOpen(inner, drives.bRoot, {"x.moe", "z.moe"});

    EXPECT_TRUE(vcltest::DropFiles(*window, {drives.start}));
    ExpectOpen(drives.start, drives.aRoot, {});

    // Nothing that counts changes nothing.
    EXPECT_TRUE(vcltest::DropFiles(*window, {inner + "/notes.txt", inner + "/gone"}));
    // The drop is still reported as taken, yet neither path counts, so folder, drive and the empty
    // selection stay as the previous drop left them.
    ExpectOpen(drives.start, drives.aRoot, {});
}

}  // namespace
