// The window's file list at the sizes users push it to, in /dev/shm on Qt's offscreen platform:
// - the fill: time per entry for reading a folder of 1k, 10k and 100k entries into a shown list,
//   including the list's layout;
// - the window's start-up, from the program's entry until the window is shown with its list,
//   in a folder of 1k and of 100k entries (each start a fresh process);
// - a run's start with 10k entries, every other one selected: how long the window's thread is
//   kept from its events and how long from the click until the first file is written.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QItemSelection>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "convert/OutputName.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"
#include "support/TestDrives.h"
#include "support/Wait.h"
#include "ui/CnvMain.h"
#include "vcl/Application.h"
#include "vcl/FileListBox.h"
#include "vcl/Form.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kFillSizes[] = {1000, 10000, 100000};
constexpr int kStartSizes[] = {1000, 100000};
constexpr int kRunEntries = 10000;
constexpr int kRounds = 5;  // the best of these counts
constexpr double kFlatTarget = 1.5;
constexpr double kStartTarget = 4;
constexpr double kRunStartTarget = 16;  // ms: one frame at 60 Hz
constexpr int kTickMs = 1;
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
    const fs::path folder = root / ("n" + std::to_string(count));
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
    auto* list = new TFileListBox(&form);
    list->SetBounds(232, 64, 217, 337);
    list->SetItemHeight(12);
    list->SetMultiSelect(true);
    list->SetMask("*.moe");
    form.Show();
    if (!QTest::qWaitForWindowExposed(form.Widget())) {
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

// The child's part: the program's start as app/Entry.cpp makes it, in the current folder,
// until the window is shown with its list; prints the milliseconds.
int StartUpChild(Clock::time_point entered, int expected) {
    TApplication application;
    Application->Initialize();
    Application->SetTitle("ミナトリウム ビットマップコンバータ");
    Application->CreateForm(MainWindow);
    MainWindow->Show();
    if (!QTest::qWaitForWindowExposed(MainWindow->Widget())) {
        Fail("the window did not come up");
    }
    QCoreApplication::processEvents();  // the list's layout and first paint
    const double ms = Milliseconds(Clock::now() - entered).count();
    if (MainWindow->FileList->ItemCount() != expected) {
        Fail("the window does not list the folder's files");
    }
    std::printf("%.3f\n", ms);
    std::fflush(stdout);
    std::_Exit(0);
}

double StartUpTime(const char* self, const fs::path& folder, int count) {
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        const std::string command =
            "cd '" + folder.string() + "' && '" + self + "' --start-up " + std::to_string(count);
        FILE* child = ::popen(command.c_str(), "r");
        double ms = 0;
        if (child == nullptr || std::fscanf(child, "%lf", &ms) != 1 || ::pclose(child) != 0) {
            Fail("the start-up in " + folder.string() + " failed");
        }
        best = std::min(best, ms);
    }
    return best;
}

void StartUp(const char* self, const std::vector<fs::path>& folders) {
    std::printf("The window's start-up, program entry until shown with its list, best of %d\n",
                kRounds);
    const double small = StartUpTime(self, folders.front(), kStartSizes[0]);
    const double large = StartUpTime(self, folders.back(), kStartSizes[1]);
    std::printf("  %7d entries  %9.2f ms\n", kStartSizes[0], small);
    std::printf("  %7d entries  %9.2f ms\n", kStartSizes[1], large);
    std::printf("  100k / 1k                     %6.2f x  (target <= %.0f: %s)\n", large / small,
                kStartTarget, Verdict(large / small <= kStartTarget));
}

// --- A run's start ---

QMessageBox* VisibleBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

struct RunStart {
    double firstFile;  // ms from the click until the first BMP exists
    double stall;      // ms: the longest the window's thread was kept from its events
};

// Clicks the button, waits until the first selected entry's BMP exists, stops the run and
// closes its message.
RunStart StartOneRun(TMainWindow& window, const fs::path& firstOutput) {
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(kTickMs);
    Clock::time_point last;
    Clock::duration longest{};
    Clock::time_point written;
    bool seen = false;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
        if (!seen && fs::exists(firstOutput)) {
            seen = true;
            written = now;
            loop.quit();
        }
    });
    QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
    const auto start = Clock::now();
    last = start;
    tick.start();
    window.ExecButtonClick(nullptr);
    loop.exec();
    tick.stop();
    if (!seen) {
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
    return {Milliseconds(written - start).count(), Milliseconds(longest).count() - kTickMs};
}

void RunStartBench(const fs::path& folder) {
    vcltest::UseDrives({{root.string(), "BENCH"}}, folder.string());
    Application->CreateForm(MainWindow);
    MainWindow->Show();
    if (!QTest::qWaitForWindowExposed(MainWindow->Widget())) {
        Fail("the window did not come up");
    }
    TFileListBox& files = *MainWindow->FileList;
    if (files.ItemCount() != kRunEntries) {
        Fail("the window does not list the folder's files");
    }
    // Every other entry, as Ctrl+clicks leave it: one range each.
    auto* list = qobject_cast<QListWidget*>(files.Widget());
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
    StartUp(fs::read_symlink("/proc/self/exe").c_str(), folders);
    RunStartBench(folders[1]);

    QTest::qWait(20);  // the last worker's return after it cleared ConvFlag
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
