// SPDX-License-Identifier: MIT
// A whole run in the real window, on Qt's offscreen platform, over 2,000 files of 640 × 480:
// files per second against the bare loop of ConvertFile over the same files on one thread,
// and the longest time the window's thread was kept from its events while the run went on.
#include <stdlib.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "WindowWatch.h"
#include "convert/ConvertFile.h"
#include "convert/OutputName.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"
#include "support/TestDrives.h"
#include "support/Wait.h"
#include "support/Widgets.h"
#include "ui/CnvMain.h"
#include "vcl/Application.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 2000;
constexpr int kPictures = 16;  // distinct pictures, repeated: decoding costs the same
constexpr int kRounds = 5;     // the best of these counts
constexpr double kRatioTarget = 1.1;
constexpr double kStallTarget = 16;  // ms: one frame at 60 Hz
constexpr int kPatienceMs = 120000;  // for one run, far beyond what it takes

// The bench's folder in /dev/shm: the inputs, and the outputs beside them, where the window's
// pickers start, so the loop and the run write to the same place.
fs::path folder;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "run_bench: %s\n", what.c_str());
    std::error_code ignored;
    if (!folder.empty()) {
        fs::remove_all(folder, ignored);
    }
    std::fflush(nullptr);
    std::_Exit(1);  // a worker may still be inside the window: no destructors
}

struct Job {
    std::vector<fs::path> sources, destinations;
};

Job WriteInputs() {
    std::vector<moetest::Bytes> pictures;
    std::mt19937 random(2000);
    for (int i = 0; i < kPictures; ++i) {
        pictures.push_back(
            moetest::EncodeMoe(moetest::MakePicture(640, 480, moetest::Texture::Mixed, random)));
    }
    Job job;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%04d.moe", i);
        job.sources.push_back(folder / name);
        job.destinations.push_back(folder / BmpFileName(name));
        moetest::WriteBytes(job.sources.back(), pictures[i % kPictures]);
    }
    return job;
}

// Seconds of one pass of ConvertFile over the job.
double BareLoop(const Job& job) {
    const auto start = Clock::now();
    for (int i = 0; i < kFiles; ++i) {
        if (ConvertFile(job.sources[i], job.destinations[i]).status != ConvertStatus::Ok) {
            Fail("conversion failed: " + job.sources[i].string());
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Idle(const TMainWindow& window) {
    return !window.ConvFlag && window.ExecButton->Caption() == "変換開始";
}

struct RunFigures {
    double seconds;  // from the click until the completion message is up
    double stall;    // ms: the longest gap between ticks, less the tick
};

// One run over every entry, as the user starts it; its completion message is closed and the
// window is idle again afterwards.
RunFigures WindowRun(TMainWindow& window) {
    // The same tick that times the window's thread watches for the completion message.
    QMessageBox* box = nullptr;
    const Watched run = WatchWindowThread(
        [&] {
            window.ExecButtonClick(nullptr);
            if (window.ExecButton->Caption() != "中止") {
                Fail("the run did not start");
            }
        },
        [&] { return (box = VisibleBox()) != nullptr; }, kPatienceMs);
    if (!run.done) {
        Fail("no completion message within " + std::to_string(kPatienceMs / 1000) + " s");
    }
    if (box->text() != QStringLiteral("変換終了") || box->windowTitle() != QStringLiteral("成功")) {
        Fail("the run did not convert every file: " + box->text().toStdString());
    }
    box->button(QMessageBox::Ok)->click();
    if (!vcltest::WaitFor([&] { return Idle(window); }, kPatienceMs)) {
        Fail("the window did not return to idle");
    }
    return {run.untilDoneMs / 1000, run.longestStallMs};
}

// The one window, shown, in the bench's folder, with every entry selected.
TMainWindow& OpenWindow() {
    vcltest::UseDrives({{folder.string(), "BENCH"}}, folder.string());
    Application->CreateForm(MainWindow);
    MainWindow->Show();
    if (!QTest::qWaitForWindowExposed(vcltest::WidgetOf(MainWindow))) {
        Fail("the window did not come up");
    }
    QTest::qWait(20);  // the drive boxes' first reports
    qobject_cast<QAbstractItemView*>(vcltest::WidgetOf(MainWindow->FileList))->selectAll();
    if (MainWindow->FileList->Directory() != folder.string() ||
        MainWindow->FileList->SelCount() != kFiles) {
        Fail("the window does not list the bench's files");
    }
    return *MainWindow;
}

const char* Verdict(bool met) {
    return met ? "met" : "MISSED";
}

}  // namespace

int main() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // tmpfs, so the disk is not what is measured.
    std::string pattern = "/dev/shm/bmpconv-run-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        Fail("cannot make a folder in /dev/shm");
    }
    folder = pattern;
    const Job job = WriteInputs();

    TApplication application;
    application.Initialize();
    TMainWindow& window = OpenWindow();

    BareLoop(job);  // a first pass over fresh tmpfs pages is slower than any later
    double bare = 1e300;
    double run = 1e300;
    double stall = 0;
    for (int round = 0; round < kRounds; ++round) {
        bare = std::min(bare, BareLoop(job));
        const RunFigures figures = WindowRun(window);
        run = std::min(run, figures.seconds);
        stall = std::max(stall, figures.stall);
    }
    QTest::qWait(20);  // the last worker's return after it cleared ConvFlag

    const double ratio = run / bare;
    std::printf("%d MOE files of 640 x 480 in /dev/shm, best of %d runs\n", kFiles, kRounds);
    std::printf("  ConvertFile loop, one thread      %8.0f files/s\n", kFiles / bare);
    std::printf("  run in the window (offscreen)     %8.0f files/s\n", kFiles / run);
    std::printf("  run time / loop time              %8.3f     (target <= %.2f: %s)\n", ratio,
                kRatioTarget, Verdict(ratio <= kRatioTarget));
    std::printf("  longest stall of the window       %8.2f ms  (target <= %.0f ms: %s)\n", stall,
                kStallTarget, Verdict(stall <= kStallTarget));

    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
