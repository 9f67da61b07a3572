// SPDX-License-Identifier: MIT
// The window's file list at the sizes users push it to, in /dev/shm on Qt's offscreen platform:
// - the fill: time per entry for reading a folder of 1k, 10k and 100k entries into a shown list,
//   including the list's layout;
// - the window's start-up until the window is shown with its list, from the launch and from
//   main's entry, in a folder of 1k and of 100k entries (each start a fresh process);
// - a run's start with 10k entries, every other one selected: how long the window's thread is
//   kept from its events and how long from the click until the first file is written.
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelection>
#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "WindowWatch.h"
#include "convert/OutputName.h"
#include "support/Cat.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"
#include "support/TestDrives.h"
#include "support/Wait.h"
#include "support/Widgets.h"
#include "ui/CnvMain.h"
#include "vcl/Application.h"
#include "vcl/FileListBox.h"
#include "vcl/Form.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kFillSizes[] = {1000, 10000, 100000};
constexpr int kStartSizes[] = {1000, 100000};
constexpr int kRunEntries = 10000;
constexpr int kRounds = 5;  // the best of these counts
constexpr double kFlatTarget = 1.5;
constexpr double kStartTarget = 3;
constexpr double kRunStartTarget = 16;  // ms: one frame at 60 Hz
constexpr int kPatienceMs = 120000;

fs::path root;  // the bench's folder in /dev/shm

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "list_bench: %s\n", what.c_str());
    std::error_code ignored;
    if (!root.empty()) {
        fs::remove_all(root, ignored);
    }
    std::fflush(nullptr);
    std::_Exit(1);  // a worker may still be inside the window: no destructors
}

const char* Verdict(bool met) {
    return met ? "met" : "MISSED";
}

// A folder of `count` MOE files named as a game's pictures are, in mixed case, created in
// shuffled order so that the list has to sort them.
fs::path MakeFolder(int count, const moetest::Bytes& content) {
    const fs::path folder = root / moetest::Cat("n", count);
    fs::create_directory(folder);
    static const char* const kPrefixes[] = {"bg", "CG", "Ev", "st", "Chr_a", "sys"};
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(count);
    std::shuffle(order.begin(), order.end(), random);
    for (int i : order) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%06d.%s", kPrefixes[i % 6], i,
                      i % 3 == 0 ? "MOE" : "moe");
        moetest::WriteBytes(folder / name, content);
    }
    return folder;
}

moetest::Bytes SmallPicture() {
    std::mt19937 random(1);
    return moetest::EncodeMoe(moetest::MakePicture(8, 8, moetest::Texture::Mixed, random));
}

// --- The fill ---

// Milliseconds of the fastest of kRounds fills of `list` with `folder`, each from an empty
// folder, until the list has been laid out and drawn.
double FillTime(TFileListBox& list, const fs::path& folder, const fs::path& empty, int count) {
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        list.SetDirectory(empty.string());
        QCoreApplication::processEvents();
        const auto start = Clock::now();
        list.SetDirectory(folder.string());
        QCoreApplication::processEvents();
        best = std::min(best, Milliseconds(Clock::now() - start).count());
        if (list.ItemCount() != count) {
            Fail("the list does not hold every file of " + folder.string());
        }
    }
    return best;
}

void Fill(const std::vector<fs::path>& folders) {
    const fs::path empty = root / "empty";
    fs::create_directory(empty);
    // The list as the window has it.
    TForm form(Application);
    form.SetClientSize(681, 441);
    auto* list = new TFileListBox(&form, "*.moe");
    list->SetBounds(232, 64, 217, 337);
    list->SetItemHeight(12);
    list->SetMultiSelect(true);
    form.Show();
    if (!QTest::qWaitForWindowExposed(vcltest::WidgetOf(&form))) {
        Fail("the list's form did not come up");
    }
    std::printf("The fill: a folder read into the shown list, best of %d\n", kRounds);
    std::vector<double> perEntry;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const int count = kFillSizes[i];
        const double ms = FillTime(*list, folders[i], empty, count);
        perEntry.push_back(ms * 1e6 / count);
        std::printf("  %7d entries  %9.2f ms  %7.0f ns/entry\n", count, ms, perEntry.back());
    }
    const double spread = perEntry.back() / perEntry.front();
    std::printf("  per entry, 100k / 1k          %6.2f x  (target <= %.1f: %s)\n", spread,
                kFlatTarget, Verdict(spread <= kFlatTarget));
}

// --- The start-up ---

std::int64_t Nanoseconds(Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

// The child's part: the program's start as app/Entry.cpp makes it, in the current folder,
// until the window is shown with its list; prints the steady clock at its entry and then.
int StartUpChild(Clock::time_point entered, int expected) {
    TApplication application;
    Application->Initialize();
    Application->SetTitle("ミナトリウム ビットマップコンバータ");
    Application->CreateForm(MainWindow);
    MainWindow->Show();
    if (!QTest::qWaitForWindowExposed(vcltest::WidgetOf(MainWindow))) {
        Fail("the window did not come up");
    }
    QCoreApplication::processEvents();  // the list's layout and first paint
    const Clock::time_point shown = Clock::now();
    if (MainWindow->FileList->ItemCount() != expected) {
        Fail("the window does not list the folder's files");
    }
    std::printf("%lld %lld\n", static_cast<long long>(Nanoseconds(entered)),
                static_cast<long long>(Nanoseconds(shown)));
    std::fflush(stdout);
    std::_Exit(0);
}

struct StartFigures {
    double fromLaunch;  // ms from the spawn until the window is shown
    double fromEntry;   // ms from main's entry until then
};

// One start of the program in `folder`, a fresh process.
StartFigures StartOnce(const std::string& self, const fs::path& folder, int count) {
    int out[2];
    if (::pipe(out) != 0) {
        Fail("no pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::string countText = std::to_string(count);
    std::string option = "--start-up";
    std::string program = self;
    char* argv[] = {program.data(), option.data(), countText.data(), nullptr};
    pid_t child = 0;
    const Clock::time_point launched = Clock::now();
    const int spawned = ::posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        Fail("cannot start " + self);
    }
    FILE* report = ::fdopen(out[0], "r");
    long long entered = 0;
    long long shown = 0;
    const bool read = report != nullptr && std::fscanf(report, "%lld %lld", &entered, &shown) == 2;
    if (report != nullptr) {
        std::fclose(report);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        !read) {
        Fail("the start-up in " + folder.string() + " failed");
    }
    return {static_cast<double>(shown - Nanoseconds(launched)) / 1e6,
            static_cast<double>(shown - entered) / 1e6};
}

StartFigures StartUpTime(const std::string& self, const fs::path& folder, int count) {
    StartFigures best{1e300, 1e300};
    for (int round = 0; round < kRounds; ++round) {
        const StartFigures figures = StartOnce(self, folder, count);
        best.fromLaunch = std::min(best.fromLaunch, figures.fromLaunch);
        best.fromEntry = std::min(best.fromEntry, figures.fromEntry);
    }
    return best;
}

void StartUp(const std::string& self, const std::vector<fs::path>& folders) {
    std::printf("The window's start-up until it is shown with its list, best of %d\n", kRounds);
    std::printf("                 from launch  from main()\n");
    const StartFigures small = StartUpTime(self, folders.front(), kStartSizes[0]);
    const StartFigures large = StartUpTime(self, folders.back(), kStartSizes[1]);
    std::printf("  %7d entries  %8.2f ms  %8.2f ms\n", kStartSizes[0], small.fromLaunch,
                small.fromEntry);
    std::printf("  %7d entries  %8.2f ms  %8.2f ms\n", kStartSizes[1], large.fromLaunch,
                large.fromEntry);
    const double ratio = large.fromLaunch / small.fromLaunch;
    std::printf("  100k / 1k        %8.2f x  %8.2f x  (target <= %.0f from launch: %s)\n", ratio,
                large.fromEntry / small.fromEntry, kStartTarget, Verdict(ratio <= kStartTarget));
}

// --- A run's start ---

struct RunStart {
    double firstFile;  // ms from the click until the first BMP exists
    double stall;      // ms: the longest the window's thread was kept from its events
};

// Clicks the button, waits until the first selected entry's BMP exists, stops the run and
// closes its message.
RunStart StartOneRun(TMainWindow& window, const fs::path& firstOutput) {
    const Watched run = WatchWindowThread([&] { window.ExecButtonClick(nullptr); },
                                          [&] { return fs::exists(firstOutput); }, kPatienceMs);
    if (!run.done) {
        Fail("the run wrote no file");
    }
    window.ExecButtonClick(nullptr);  // the stop request
    QMessageBox* box = nullptr;
    if (!vcltest::WaitFor([&] { return (box = VisibleBox()) != nullptr; }, kPatienceMs)) {
        Fail("the stopped run showed no message");
    }
    box->button(QMessageBox::Ok)->click();
    if (!vcltest::WaitFor(
            [&] { return !window.ConvFlag && window.ExecButton->Caption() == "変換開始"; },
            kPatienceMs)) {
        Fail("the window did not return to idle");
    }
    return {run.untilDoneMs, run.longestStallMs};
}

void RunStartBench(const fs::path& folder) {
    vcltest::UseDrives({{root.string(), "BENCH"}}, folder.string());
    Application->CreateForm(MainWindow);
    MainWindow->Show();
    if (!QTest::qWaitForWindowExposed(vcltest::WidgetOf(MainWindow))) {
        Fail("the window did not come up");
    }
    TFileListBox& files = *MainWindow->FileList;
    if (files.ItemCount() != kRunEntries) {
        Fail("the window does not list the folder's files");
    }
    // Every other entry, as Ctrl+clicks leave it: one range each.
    auto* list = qobject_cast<QAbstractItemView*>(vcltest::WidgetOf(&files));
    QItemSelection every;
    for (int row = 0; row < kRunEntries; row += 2) {
        const QModelIndex index = list->model()->index(row, 0);
        every.select(index, index);
    }
    list->selectionModel()->select(every, QItemSelectionModel::Select);
    list->selectionModel()->select(QItemSelection(), QItemSelectionModel::Select);
    if (files.SelCount() != kRunEntries / 2) {
        Fail("the selection did not take");
    }
    const fs::path firstOutput = folder / BmpFileName(files.Item(0));

    RunStart best{1e300, 1e300};
    for (int round = 0; round < kRounds; ++round) {
        const RunStart figures = StartOneRun(*MainWindow, firstOutput);
        best.firstFile = std::min(best.firstFile, figures.firstFile);
        best.stall = std::min(best.stall, figures.stall);
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".bmp") {
                fs::remove(entry.path());
            }
        }
    }
    std::printf("A run's start, %d entries with every other one selected, best of %d\n",
                kRunEntries, kRounds);
    std::printf("  window's thread kept from its events  %8.2f ms  (target < %.0f: %s)\n",
                best.stall, kRunStartTarget, Verdict(best.stall < kRunStartTarget));
    std::printf("  click until the first file is written %8.2f ms  (target < %.0f: %s)\n",
                best.firstFile, kRunStartTarget, Verdict(best.firstFile < kRunStartTarget));
}

}  // namespace

int main(int argc, char** argv) {
    static_assert(kStartSizes[0] == kFillSizes[0] && kStartSizes[1] == kFillSizes[2]);
    const Clock::time_point entered = Clock::now();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc == 3 && std::string(argv[1]) == "--start-up") {
        return StartUpChild(entered, std::atoi(argv[2]));
    }
    std::string pattern = "/dev/shm/bmpconv-list-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        Fail("cannot make a folder in /dev/shm");
    }
    root = pattern;
    const moetest::Bytes picture = SmallPicture();
    std::vector<fs::path> folders;
    for (int count : kFillSizes) {
        folders.push_back(MakeFolder(count, picture));
    }

    TApplication application;
    application.Initialize();
    Fill(folders);
    StartUp(fs::read_symlink("/proc/self/exe").string(), folders);
    RunStartBench(folders[1]);

    QTest::qWait(20);  // the last worker's return after it cleared ConvFlag
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
