// SPDX-License-Identifier: MIT
#include <QAbstractButton>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "HeldFile.h"
#include "MainWindowTest.h"
#include "convert/ConvertFile.h"
#include "support/BmpReference.h"
#include "support/Input.h"
#include "support/MessageBoxes.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "support/Widgets.h"
#include "ui/ConversionRun.h"
#include "vcl/internal/ThreadStart.h"

namespace {

namespace fs = std::filesystem;
using moetest::Bytes;
using vcltest::ClickRow;
using vcltest::SeenBox;
using vcltest::WaitFor;

// What the run's states are made of (the pickers are all enabled or all disabled).
struct State {
    bool convFlag;
    bool pickersEnabled;
    std::string caption;
    bool operator==(const State&) const = default;
    friend void PrintTo(const State& state, std::ostream* out) {
        *out << "{ConvFlag " << (state.convFlag ? "set" : "clear") << ", pickers "
             << (state.pickersEnabled ? "enabled" : "disabled") << ", ExecButton \""
             << state.caption << "\"}";
    }
};

const State kIdle{false, true, "変換開始"};
const State kRunning{true, false, "中止"};
const State kStopRequested{false, false, "中止"};
const State kReportingStopped = kStopRequested;

// The window on the tests' drives, with a.moe, b.moe and c.moe in the start folder; a.moe and
// c.moe are pictures, b.moe stays empty (it fails), and the destination is drive B's root.
class RunTest : public MainWindowTest {
  public:
    RunTest() {
        a = WritePicture(drives.start + "/a.moe", 7, 5);
        c = WritePicture(drives.start + "/c.moe", 640, 480);
        vcltest::PickDrive(*window->DstDrive, drives.bRoot);
        QObject::connect(Bar(), &QProgressBar::valueChanged,
                         [this](int value) { positions.push_back(value); });
    }

    Bytes WritePicture(const std::string& path, int width, int height) {
        const moetest::Picture picture =
            moetest::MakePicture(width, height, moetest::Texture::Mixed, random);
        moetest::WriteBytes(path, moetest::EncodeMoe(picture));
        return moetest::ExpectedBmp(picture);
    }

    // A picture behind `megabytes` MB of empty run codes, written out (so read at a steady few
    // GB/s from memory): a real file that stays under way for a moment.
    Bytes WriteSlowPicture(const std::string& path, std::size_t megabytes) {
        const moetest::Picture picture =
            moetest::MakePicture(3, 2, moetest::Texture::Noise, random);
        Bytes file = moetest::EncodeMoe(picture);
        file.insert(file.begin() + 4, megabytes << 20, 0);
        moetest::WriteBytes(path, file);
        return moetest::ExpectedBmp(picture);
    }

    int Position() const { return window->ConvBar->Position(); }
    QProgressBar* Bar() const {
        return qobject_cast<QProgressBar*>(vcltest::WidgetOf(window->ConvBar));
    }

    void Select(const std::vector<int>& rows) {
        ClickRow(*window->FileList, rows.front());
        for (std::size_t i = 1; i < rows.size(); ++i) {
            ClickRow(*window->FileList, rows[i], Qt::ControlModifier);
        }
    }

    void ClickExec() { QTest::mouseClick(vcltest::WidgetOf(window->ExecButton), Qt::LeftButton); }

    State Look() const {
        const bool enabled = window->SrcDrive->Enabled();
        for (const TControl* picker : {static_cast<const TControl*>(window->SrcFold),
                                       static_cast<const TControl*>(window->DstDrive),
                                       static_cast<const TControl*>(window->DstFold),
                                       static_cast<const TControl*>(window->FileList)}) {
            EXPECT_EQ(picker->Enabled(), enabled) << picker->Name();
        }
        EXPECT_TRUE(window->ExecButton->Enabled());
        EXPECT_TRUE(window->VerInfoButton->Enabled());
        EXPECT_TRUE(window->ExitButton->Enabled());
        return {window->ConvFlag, enabled, window->ExecButton->Caption()};
    }

    bool Idle() const { return !window->ConvFlag && window->ExecButton->Caption() == "変換開始"; }

    // Lets a started run go to its end, closing its completion message; returns the boxes.
    std::vector<SeenBox> FinishRun() {
        return vcltest::CloseBoxesDuring(
            [&] { EXPECT_TRUE(WaitFor([&] { return Idle() && VisibleBox() == nullptr; })); });
    }

    static QMessageBox* VisibleBox() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box != nullptr && box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    }

    std::string Out(const std::string& name) const { return drives.bRoot + "/" + name; }

    std::mt19937 random{4};
    Bytes a, c;
    std::vector<int> positions;
};

TEST_F(RunTest, SelectedEntriesAreConvertedInOrderWithOneStepEach) {
    Select({0, 2});
    ClickExec();
    // The worker waits for the window's thread, which has not run since the click.
    EXPECT_EQ(Look(), kRunning);
    EXPECT_EQ(window->ConvBar->Min(), 0);
    EXPECT_EQ(window->ConvBar->Max(), 2);
    EXPECT_EQ(window->ConvBar->Position(), 0);

    const std::vector<SeenBox> boxes = FinishRun();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "変換終了");
    EXPECT_EQ(boxes[0].caption, "成功");
    EXPECT_EQ(boxes[0].icon, QMessageBox::NoIcon);
    EXPECT_TRUE(boxes[0].ok);
    EXPECT_EQ(boxes[0].modality, Qt::NonModal);
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 0}));  // held at 2, then back to 0

    EXPECT_EQ(moetest::ReadBytes(Out("a.bmp")), a);
    EXPECT_EQ(moetest::ReadBytes(Out("c.bmp")), c);
    EXPECT_FALSE(fs::exists(Out("b.bmp")));
    EXPECT_EQ(Look(), kIdle);
    EXPECT_EQ(window->ConvBar->Max(), 2);
    EXPECT_TRUE(window->FileList->Selected(0) && window->FileList->Selected(2));
    EXPECT_FALSE(window->FileList->Selected(1));
}

// Failed entries are named with their reasons: b.moe is empty, and c.moe's output name is
// taken by a folder.
TEST_F(RunTest, FailedEntriesAreNamedWithWhyInTheMessageAndTheRunGoesOn) {
    fs::create_directory(Out("c.bmp"));
    Select({0, 1, 2});
    ClickExec();
    const std::vector<SeenBox> boxes = FinishRun();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "変換終了\n変換できなかったファイル：2件\nb.moe（空のファイル）\n"
              "c.moe（出力ファイルを作れません：フォルダです）");
    EXPECT_EQ(boxes[0].caption, "ファイルエラー");
    // Steps after quick files may reach the bar together; it still climbs to the end.
    ASSERT_GE(positions.size(), 3u);
    EXPECT_EQ(positions.front(), 1);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end() - 1));
    EXPECT_EQ(positions.end()[-2], 3);
    EXPECT_EQ(positions.back(), 0);
    EXPECT_EQ(moetest::ReadBytes(Out("a.bmp")), a);
    EXPECT_EQ(moetest::NamesIn(drives.bRoot),
              (std::vector<std::string>{"a.bmp", "b1.moe", "c.bmp", "inner"}));
    EXPECT_TRUE(fs::is_empty(Out("c.bmp")));
}

// Steps reach the bar while the run goes on, not only with its end: of forty files, each is
// held under way until the bar shows its number, so the bar must show every one in turn.
TEST_F(RunTest, TheBarShowsEachFileUnderWayWhileARunOfManyFilesGoesOn) {
    constexpr int kFiles = 40;
    const std::string folder = drives.start + "/sub1";
    for (int i = 0; i < kFiles; ++i) {
        WritePicture(folder + "/p" + std::to_string(100 + i) + ".moe", 2, 2);
    }
    std::atomic<int> shown = 0;
    QObject::connect(Bar(), &QProgressBar::valueChanged, [&](int value) { shown = value; });
    std::atomic<int> started = 0;
    std::atomic<bool> gaveUp = false;  // the test's wait ended unmet: the files go on
    SetEntryConversion([&](const RunPaths& paths, const std::atomic<bool>* abandon) {
        const int number = ++started;
        while (shown < number && !*abandon && !gaveUp) {
            std::this_thread::yield();
        }
        return ConvertFile(paths.source, paths.destination, abandon);
    });
    vcltest::DoubleClickRow(*window->SrcFold, vcltest::RowOf(*window->SrcFold, "sub1"));
    ASSERT_EQ(window->FileList->ItemCount(), kFiles);
    ClickRow(*window->FileList, 0);
    ClickRow(*window->FileList, kFiles - 1, Qt::ShiftModifier);
    ClickExec();
    std::vector<SeenBox> boxes = FinishRun();
    if (!Idle()) {
        gaveUp = true;
        boxes = FinishRun();
    }
    SetEntryConversion(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "変換終了");
    std::vector<int> expected;
    for (int i = 1; i <= kFiles; ++i) {
        expected.push_back(i);
    }
    expected.push_back(0);
    EXPECT_EQ(positions, expected);
}

// The step after a quick file reaches the bar while a slow one follows it: the bar shows the
// number of the file under way, not that of the one before.
TEST_F(RunTest, TheBarShowsTheSlowFileUnderWayAfterAQuickOne) {
    HeldFile held("c.moe");
    Select({0, 2});
    ClickExec();
    ASSERT_TRUE(WaitFor([&] { return held.UnderWay(); }));
    EXPECT_TRUE(WaitFor([&] { return Position() == 2; })) << "the bar shows " << Position();
    EXPECT_TRUE(held.UnderWay());
    held.Release();
    FinishRun();
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(moetest::ReadBytes(Out("c.bmp")), c);
}

TEST_F(RunTest, AStopFinishesTheFileUnderWayAndStartsNoOther) {
    for (const bool lastSelected : {false, true}) {
        SCOPED_TRACE(lastSelected ? "stop during the last file" : "stop during the first file");
        HeldFile held("a.moe");
        fs::remove(Out("a.bmp"));
        Select(lastSelected ? std::vector<int>{0} : std::vector<int>{0, 2});
        ClickExec();
        ASSERT_TRUE(WaitFor([&] { return held.UnderWay(); }));
        ClickExec();
        EXPECT_EQ(Look(), kStopRequested);
        held.Release();
        const std::vector<SeenBox> boxes = FinishRun();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "変換中止");
        EXPECT_EQ(boxes[0].caption, "中止");
        EXPECT_EQ(moetest::ReadBytes(Out("a.bmp")), a);
        EXPECT_FALSE(fs::exists(Out("c.bmp")));
    }
}

TEST_F(RunTest, ConvertWithNothingSelectedReportsAFinishedRun) {
    window->ConvFlag = true;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        window->Convert();
        done = true;
    });
    const std::vector<SeenBox> boxes =
        vcltest::CloseBoxesDuring([&] { WaitFor([&] { return done.load(); }); });
    worker.join();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "変換終了");
    EXPECT_EQ(boxes[0].caption, "成功");
    EXPECT_TRUE(moetest::NamesIn(drives.bRoot) == (std::vector<std::string>{"b1.moe", "inner"}));
}

TEST_F(RunTest, TheLaterOfTwoEntriesWithOneOutputNameWins) {
    WritePicture(drives.start + "/sub1/a.x.moe", 3, 3);
    const Bytes later = WritePicture(drives.start + "/sub1/a.y.moe", 5, 2);
    vcltest::DoubleClickRow(*window->SrcFold, vcltest::RowOf(*window->SrcFold, "sub1"));
    ASSERT_EQ(window->FileList->ItemCount(), 2);
    Select({0, 1});
    ClickExec();
    FinishRun();
    EXPECT_EQ(moetest::ReadBytes(Out("a.bmp")), later);
}

TEST_F(RunTest, ADestinationEqualToTheSourceWritesBesideEachFile) {
    vcltest::PickDrive(*window->DstDrive, drives.aRoot);
    ASSERT_EQ(window->DstFold->Directory(), drives.start);
    Select({0});
    ClickExec();
    FinishRun();
    EXPECT_EQ(moetest::ReadBytes(drives.start + "/a.bmp"), a);
}

TEST_F(RunTest, ARunCanBeRepeatedOnTheSameSelection) {
    Select({0, 2});
    ClickExec();
    FinishRun();
    fs::remove(Out("a.bmp"));
    fs::remove(Out("c.bmp"));
    ClickExec();
    EXPECT_EQ(Look(), kRunning);
    FinishRun();
    EXPECT_EQ(moetest::ReadBytes(Out("a.bmp")), a);
    EXPECT_EQ(moetest::ReadBytes(Out("c.bmp")), c);
}

// The run's end is one step: a click in the very next turn of the event loop after the bar
// went back to 0 finds the window idle and starts a new run (not a stop request, not nothing).
TEST_F(RunTest, AClickRightAfterTheRunsEndStartsANewRun) {
    Select({0});
    ClickExec();
    bool armed = true;
    std::optional<State> atClick, afterClick;
    QObject::connect(Bar(), &QProgressBar::valueChanged, Bar(), [&](int value) {
        if (value == 0 && armed) {
            armed = false;
            QMetaObject::invokeMethod(
                Bar(),
                [&] {
                    atClick = Look();
                    ClickExec();
                    afterClick = Look();
                },
                Qt::QueuedConnection);
        }
    });
    const std::vector<SeenBox> boxes = vcltest::CloseBoxesDuring([&] {
        EXPECT_TRUE(
            WaitFor([&] { return afterClick.has_value() && Idle() && VisibleBox() == nullptr; }));
    });
    ASSERT_TRUE(atClick.has_value());
    EXPECT_EQ(*atClick, kIdle);
    EXPECT_EQ(*afterClick, kRunning) << "the click after the run's end started no run";
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "変換終了");
}

TEST_F(RunTest, NothingSelectedShowsTheFileErrorAndChangesNothing) {
    const std::vector<SeenBox> boxes = vcltest::CloseBoxesDuring([&] { ClickExec(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "入力ファイルが選択されていません。");
    EXPECT_EQ(boxes[0].caption, "ファイルエラー");
    EXPECT_EQ(boxes[0].modality, Qt::ApplicationModal);
    EXPECT_EQ(Look(), kIdle);
    EXPECT_EQ(window->ConvBar->Max(), 100);
}

// Every state of a run and what a click on ExecButton does in it. Where ConvFlag is false
// while the worker still exists, a click must not start a second run.
TEST_F(RunTest, StatesAndTransitionsOfARun) {
    HeldFile held("a.moe");
    Select({0, 2});
    EXPECT_EQ(Look(), kIdle);

    ClickExec();
    EXPECT_EQ(Look(), kRunning);
    ClickExec();
    EXPECT_EQ(Look(), kStopRequested);
    ClickExec();  // the worker still exists: no second run
    EXPECT_EQ(Look(), kStopRequested);
    held.Release();

    ASSERT_TRUE(WaitFor([] { return VisibleBox() != nullptr; }));
    EXPECT_EQ(VisibleBox()->text().toStdString(), "変換中止");
    EXPECT_EQ(Look(), kReportingStopped);
    ClickExec();
    EXPECT_EQ(Look(), kReportingStopped);
    VisibleBox()->buttons().front()->click();
    ASSERT_TRUE(WaitFor([&] { return Idle(); }));
    EXPECT_EQ(Look(), kIdle);
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 0}));

    // A run that goes through by itself reports with ConvFlag still set; a click then only
    // clears it, the message already chosen stays, and a further click starts nothing.
    moetest::WriteBytes(drives.start + "/a.moe", moetest::MoeFile(1, 1, {0x01, 1, 2, 3}));
    ClickExec();
    ASSERT_TRUE(WaitFor([] { return VisibleBox() != nullptr; }));
    EXPECT_EQ(Look(), kRunning);  // reporting, the run having ended by itself
    ClickExec();
    EXPECT_EQ(Look(), kStopRequested);
    ClickExec();
    EXPECT_EQ(Look(), kStopRequested);
    EXPECT_EQ(window->ConvBar->Position(), 2);
    EXPECT_EQ(VisibleBox()->text().toStdString(), "変換終了");
    EXPECT_EQ(VisibleBox()->windowTitle().toStdString(), "成功");
    VisibleBox()->buttons().front()->click();
    ASSERT_TRUE(WaitFor([&] { return Idle(); }));
    EXPECT_EQ(Look(), kIdle);
}

// A test that ends while a file converts (as one whose wait failed does) has the window torn
// down only once the run's worker is done with it; a window freed under the worker is read
// after its end (the address sanitizer reports it).
TEST_F(RunTest, AWindowTornDownDuringARunOutlivesItsWorker) {
    a = WriteSlowPicture(drives.start + "/a.moe", 256);
    Select({0, 2});
    ClickExec();
    ASSERT_TRUE(WaitFor([&] { return Position() == 1; }));  // a.moe is under way
}

TEST_F(RunTest, TheVersionBoxOpensDuringARunWhileTheRunGoesOn) {
    HeldFile held("a.moe");
    Select({0, 2});
    ClickExec();
    std::vector<SeenBox> boxes = vcltest::CloseBoxesDuring([&] {
        ASSERT_TRUE(WaitFor([&] { return held.UnderWay(); }));
        QTest::mouseClick(vcltest::WidgetOf(window->VerInfoButton), Qt::LeftButton);
        EXPECT_TRUE(held.UnderWay());
        held.Release();
        EXPECT_TRUE(WaitFor([&] { return Idle() && VisibleBox() == nullptr; }));
    });
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "バージョン情報");
    EXPECT_EQ(boxes[1].text, "変換終了");
    EXPECT_EQ(moetest::ReadBytes(Out("c.bmp")), c);
}

// The completion message waits while the version box is opened over it and closed again: the
// keyboard then returns to the message, and Enter closes it and ends the run.
TEST_F(RunTest, AfterTheVersionBoxTheKeyboardReturnsToTheWaitingCompletionMessage) {
    Select({0});
    ClickExec();
    ASSERT_TRUE(WaitFor([] { return VisibleBox() != nullptr; }));
    QMessageBox* completion = VisibleBox();
    QApplication::setActiveWindow(completion);
    ASSERT_TRUE(QTest::qWaitForWindowActive(completion));

    std::string versionCaption;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            versionCaption = box->windowTitle().toStdString();
            box->buttons().front()->click();
        }
    });
    closer.start(5);
    QTest::mouseClick(vcltest::WidgetOf(window->VerInfoButton), Qt::LeftButton);
    closer.stop();
    EXPECT_EQ(versionCaption, "バージョン情報");

    ASSERT_TRUE(completion->isVisible());
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == completion; }));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), completion->button(QMessageBox::Ok));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return Idle() && VisibleBox() == nullptr; }));
}

// Exit and close during a run, each in a child process of its own: the process ends with
// code 0 once the file under way is written; no further file starts and nothing is left
// half-written.
class RunDeathTest : public RunTest {
  protected:
    void EndDuringAFile(bool close);
    void ExitGivingUpTheFile(const std::function<bool()>& underWay);
};

// A death test's child is a process of its own that runs the test afresh, with drives of
// its own: it names them in the file the parent gives it through the environment, so the
// parent can look at what the child left there and remove them.
class ChildDrives {
  public:
    ChildDrives() {
        if (std::getenv(kVariable) == nullptr) {  // in the child it is the parent's
            dir_.emplace();
            report_ = *dir_ / "drives";
            ::setenv(kVariable, report_.c_str(), 1);
        }
    }
    ~ChildDrives() {
        if (dir_) {
            for (const std::string& root : Roots()) {
                fs::remove_all(root);
            }
            ::unsetenv(kVariable);
        }
    }
    static void Report(const vcltest::ThreeDrives& drives) {
        if (const char* path = std::getenv(kVariable)) {
            std::ofstream(path) << drives.bRoot << "\n"
                                << drives.aRoot << "\n"
                                << drives.gone.Path().string() << "\n";
        }
    }
    std::string BRoot() const {
        const std::vector<std::string> roots = Roots();
        return roots.empty() ? std::string() : roots.front();
    }

  private:
    std::vector<std::string> Roots() const {
        std::vector<std::string> roots;
        std::ifstream in(report_);
        for (std::string line; std::getline(in, line);) {
            roots.push_back(line);
        }
        return roots;
    }

    static constexpr const char* kVariable = "BMPCONV_TEST_CHILD_DRIVES";
    std::optional<moetest::TempDir> dir_;
    fs::path report_;
};

// Exit or close while the worker converts a.moe, in a child process, with only that one
// death test in the test (the child runs the test afresh, checks after it included). a.moe
// stands for a file that takes a moment: it is held under way until the exit is asked for,
// then for a tenth of a second more, well within the exit's wait, unless given up. A later
// file is held until given up, so an exit that came after a.moe had ended still finds no
// other file written.
void RunDeathTest::EndDuringAFile(bool close) {
    a = WritePicture(drives.start + "/a.moe", 3, 2);
    std::atomic<bool> underWay = false, exitAsked = false;
    SetEntryConversion([&](const RunPaths& paths, const std::atomic<bool>* abandon) {
        underWay = true;
        if (fs::path(paths.source).filename() != "a.moe") {
            while (!*abandon) {
                std::this_thread::yield();
            }
            return ConvertResult{ConvertStatus::Cancelled};
        }
        while (!exitAsked && !*abandon) {
            std::this_thread::yield();
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (std::chrono::steady_clock::now() < until && !*abandon) {
            std::this_thread::yield();
        }
        return *abandon ? ConvertResult{ConvertStatus::Cancelled}
                        : ConvertFile(paths.source, paths.destination, abandon);
    });
    const ChildDrives child;
    EXPECT_EXIT(
        {
            ChildDrives::Report(drives);
            Select({0, 2});
            ClickExec();
            if (!WaitFor([&] { return underWay.load(); })) {
                std::_Exit(2);
            }
            exitAsked = true;
            if (close) {
                vcltest::WidgetOf(window)->close();
            } else {
                QTest::mouseClick(vcltest::WidgetOf(window->ExitButton), Qt::LeftButton);
            }
            std::_Exit(1);  // not reached when the process ended there
        },
        ::testing::ExitedWithCode(0), "");
    SetEntryConversion(nullptr);
    // The file under way was finished, the next one never started.
    ASSERT_NE(child.BRoot(), "");
    EXPECT_EQ(moetest::NamesIn(child.BRoot()),
              (std::vector<std::string>{"a.bmp", "b1.moe", "inner"}));
    EXPECT_EQ(moetest::ReadBytes(child.BRoot() + "/a.bmp"), a);
}

TEST_F(RunDeathTest, ExitDuringAFileEndsTheProcessOnceItIsWritten) {
    EndDuringAFile(false);
}

TEST_F(RunDeathTest, CloseDuringAFileEndsTheProcessOnceItIsWritten) {
    EndDuringAFile(true);
}

// Exit while a.moe, the one file selected, is under way (once `underWay` holds), in a child
// process: the file is given up, and nothing of it is left in the destination.
void RunDeathTest::ExitGivingUpTheFile(const std::function<bool()>& underWay) {
    const ChildDrives child;
    EXPECT_EXIT(
        {
            ::alarm(20);  // a process that kept waiting fails rather than hangs
            ChildDrives::Report(drives);
            Select({0});
            ClickExec();
            if (!WaitFor(underWay)) {
                std::_Exit(2);
            }
            QTest::mouseClick(vcltest::WidgetOf(window->ExitButton), Qt::LeftButton);
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "");
    ASSERT_NE(child.BRoot(), "");
    EXPECT_EQ(moetest::NamesIn(child.BRoot()), (std::vector<std::string>{"b1.moe", "inner"}));
}

// A file that would take many seconds (here one that never ends until given up) is given up
// rather than waited for: the process ends at once, with no trace of that file.
TEST_F(RunDeathTest, ExitDuringAnEndlessFileGivesItUp) {
    const HeldFile held("a.moe");
    ExitGivingUpTheFile([&] { return held.UnderWay(); });
}

// Given up after the grace, the file under way is dropped by the worker (its temporary file
// removed, the source closed) before the process ends. A conversion of the tests' own stands
// for a file that takes long to drop: it keeps a file of its own in the destination until it
// has let go.
TEST_F(RunDeathTest, ExitAfterTheGraceWaitsForTheGivenUpFileToBeDropped) {
    const std::string litter = Out(".a.bmp-partial");
    SetEntryConversion([&](const RunPaths&, const std::atomic<bool>* abandon) {
        moetest::WriteBytes(litter, {1});
        while (!*abandon) {
            std::this_thread::yield();
        }
        // Dropping a file can take a while (a large temporary file to remove, a slow disk);
        // this fixed pause is far longer than a process that does not wait for it takes to
        // end, so such a process leaves the file behind.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        fs::remove(litter);
        return ConvertResult{ConvertStatus::Cancelled};
    });
    ExitGivingUpTheFile([&] { return fs::exists(litter); });
    SetEntryConversion(nullptr);
}

void NoThreadToBeHad(std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

// The system refuses the worker's thread: the window comes back to idle with a message, and
// the next click, with threads to be had again, starts a run.
TEST_F(RunTest, AWorkerThatCannotStartLeavesTheWindowIdleWithAMessage) {
    Select({0});
    vcl::SetThreadStarter(NoThreadToBeHad);
    const std::vector<SeenBox> boxes = vcltest::CloseBoxesDuring([&] { ClickExec(); });
    vcl::SetThreadStarter(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "変換を開始できませんでした。");
    EXPECT_EQ(boxes[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(Look(), kIdle);
    EXPECT_EQ(Position(), 0);
    EXPECT_FALSE(fs::exists(Out("a.bmp")));

    ClickExec();
    EXPECT_EQ(Look(), kRunning);
    FinishRun();
    EXPECT_EQ(moetest::ReadBytes(Out("a.bmp")), a);
}

TEST_F(RunTest, ADropDuringARunIsIgnoredAndWorksAgainOnceIdle) {
    // The first drop lands while a.moe is under way, the second while the run reports.
    HeldFile held("a.moe");
    Select({0});
    const auto unchanged = [&] {
        EXPECT_EQ(window->SrcFold->Directory(), drives.start);
        EXPECT_EQ(window->DstFold->Directory(), drives.bRoot);
        EXPECT_EQ(window->FileList->Directory(), drives.start);
        EXPECT_EQ(window->FileList->SelCount(), 1);
        EXPECT_TRUE(window->FileList->Selected(0));
    };
    ClickExec();
    ASSERT_TRUE(WaitFor([&] { return held.UnderWay(); }));
    vcltest::DropFiles(*window, {drives.start + "/c.moe"});
    unchanged();
    held.Release();
    ASSERT_TRUE(WaitFor([] { return VisibleBox() != nullptr; }));  // the run reports
    vcltest::DropFiles(*window, {drives.bRoot});
    unchanged();
    FinishRun();

    EXPECT_TRUE(vcltest::DropFiles(*window, {drives.start + "/c.moe"}));
    EXPECT_EQ(window->FileList->SelCount(), 1);
    EXPECT_TRUE(window->FileList->Selected(2));
    EXPECT_EQ(window->DstFold->Directory(), drives.start);
}

}  // namespace
