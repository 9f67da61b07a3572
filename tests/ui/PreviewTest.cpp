// SPDX-License-Identifier: MIT
#include <signal.h>
#include <unistd.h>

#include <QTest>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>

#include "ChildDrives.h"
#include "HeldFile.h"
#include "MainWindowTest.h"
#include "convert/platform/TerminationSignals.h"
#include "support/BmpReference.h"
#include "support/Components.h"
#include "support/Input.h"
#include "support/MessageBoxes.h"
#include "support/MoeEncoder.h"
#include "support/Wait.h"
#include "support/Widgets.h"
#include "ui/Preview.h"
#include "vcl/Process.h"
#include "vcl/internal/ThreadStart.h"

namespace {

namespace fs = std::filesystem;
using moetest::Picture;
using vcltest::WaitFor;

// The window on the tests' drives: a.moe is a picture of 37 × 21 (odd, so its BMP rows carry
// fill bytes), b.moe stays empty and c.moe is a picture of 640 × 480.
class PreviewTest : public MainWindowTest {
  public:
    PreviewTest() {
        a = Write("a.moe", 37, 21);
        c = Write("c.moe", 640, 480);
    }

    Picture Write(const std::string& name, int width, int height) {
        Picture picture = moetest::MakePicture(width, height, moetest::Texture::Mixed, random);
        moetest::WriteBytes(drives.start + "/" + name, moetest::EncodeMoe(picture));
        return picture;
    }

    // The preview window, once one is up.
    TPreviewWindow* Preview() const {
        for (int i = 0; i < window->ComponentCount(); ++i) {
            if (auto* preview = dynamic_cast<TPreviewWindow*>(
                    vcltest::Owned(*window)[static_cast<std::size_t>(i)])) {
                return preview;
            }
        }
        return nullptr;
    }
    // Up, and done reading: showing the picture or the reason.
    bool PreviewShown() const {
        return Preview() != nullptr && vcltest::WidgetOf(Preview())->isVisible() &&
               !Preview()->Reading();
    }

    // How many pixels the preview shows other than the picture's.
    int WrongPixels(const Picture& picture) const {
        const QImage shown = vcltest::WidgetOf(Preview()->Image)->grab().toImage();
        EXPECT_EQ(shown.size(), QSize(picture.width, picture.height));
        int wrong = 0;
        for (int y = 0; y < std::min(shown.height(), picture.height); ++y) {
            for (int x = 0; x < std::min(shown.width(), picture.width); ++x) {
                const std::uint8_t* p = picture.At(x, y);
                wrong += shown.pixel(x, y) != qRgb(p[2], p[1], p[0]);
            }
        }
        return wrong;
    }

    std::mt19937 random{11};
    Picture a, c;
};

// A double-click or Enter shows the entry at 1:1 in a window of its own, its name and size in
// the caption; a second look replaces the first. Esc and the close box close it.
TEST_F(PreviewTest, ShowsThePictureAtOneToOne) {
    vcltest::DoubleClickRow(*window->FileList, 0);
    ASSERT_TRUE(WaitFor([&] { return PreviewShown(); }));
    TPreviewWindow* preview = Preview();
    EXPECT_EQ(preview->Caption(), "a.moe (37 × 21)");
    EXPECT_EQ(preview->ClientWidth(), 37);
    EXPECT_EQ(preview->ClientHeight(), 21);
    EXPECT_EQ(preview->BorderStyle(), bsSingle);
    EXPECT_EQ(WrongPixels(a), 0);

    QApplication::setActiveWindow(vcltest::WidgetOf(preview));
    QTest::keyClick(vcltest::WidgetOf(preview), Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !PreviewShown(); }));

    vcltest::EnterRow(*window->FileList, 2);
    ASSERT_TRUE(WaitFor([&] { return PreviewShown(); }));
    EXPECT_EQ(Preview(), preview);
    EXPECT_EQ(preview->Caption(), "c.moe (640 × 480)");
    EXPECT_EQ(preview->ClientWidth(), 640);
    EXPECT_EQ(preview->ClientHeight(), 480);
    EXPECT_EQ(WrongPixels(c), 0);
    vcltest::WidgetOf(preview)->close();  // what the close box does
    EXPECT_FALSE(PreviewShown());

    // The main window is as it was, its selection the entry last clicked.
    EXPECT_EQ(window->ClientWidth(), 681);
    EXPECT_EQ(window->ClientHeight(), 441);
    EXPECT_EQ(window->FileList->SelCount(), 1);
    EXPECT_TRUE(window->FileList->Selected(2));
}

// A file that gives no picture shows why, in the window's language.
TEST_F(PreviewTest, ShowsWhyAFileGivesNoPicture) {
    moetest::WriteBytes(drives.start + "/d.moe", moetest::MoeFile(641, 2, {1, 1, 2, 3}));
    moetest::WriteBytes(drives.start + "/e.moe", {1, 0});
    window->FileList->SetDirectory(drives.aRoot);
    window->FileList->SetDirectory(drives.start);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"b.moe", "空のファイル"},
        {"d.moe", "MOE画像ではありません"},
        {"e.moe", "短すぎるファイル"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        const int row = vcltest::RowOf(*window->FileList, bad.name);
        ASSERT_GE(row, 0);
        vcltest::DoubleClickRow(*window->FileList, row);
        ASSERT_TRUE(WaitFor([&] { return PreviewShown(); }));
        EXPECT_EQ(Preview()->Caption(), bad.name);
        EXPECT_EQ(Preview()->Heading->Caption(), "この画像は表示できません。");
        EXPECT_EQ(Preview()->Reason->Caption(), bad.reason);
        EXPECT_EQ(Preview()->Image->Width(), 0);  // no picture shown
        EXPECT_GE(Preview()->ClientWidth(), Preview()->Reason->Left() + Preview()->Reason->Width());
    }
}

// During a run the list takes no input but a double-click still opens the preview; the run
// goes on and ends as it would have, its selection and files untouched.
TEST_F(PreviewTest, OpensDuringARunAndChangesNothing) {
    HeldFile held("a.moe");  // under way while the test looks
    vcltest::PickDrive(*window->DstDrive, drives.bRoot);

    vcltest::ClickRow(*window->FileList, 0);
    vcltest::ClickRow(*window->FileList, 1, Qt::ControlModifier);
    QTest::mouseClick(vcltest::WidgetOf(window->ExecButton), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return held.UnderWay(); }));
    ASSERT_FALSE(window->FileList->Enabled());
    std::vector<vcltest::SeenBox> boxes = vcltest::CloseBoxesDuring([&] {
        vcltest::DoubleClickRow(*window->FileList, 2);
        EXPECT_TRUE(WaitFor([&] { return PreviewShown(); }));
        EXPECT_TRUE(held.UnderWay());
        EXPECT_TRUE(window->ConvFlag);
        EXPECT_EQ(Preview()->Caption(), "c.moe (640 × 480)");
        EXPECT_EQ(WrongPixels(c), 0);
        held.Release();
        EXPECT_TRUE(WaitFor(
            [&] { return !window->ConvFlag && window->ExecButton->Caption() == "変換開始"; }));
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "変換終了\n変換できなかったファイル：1件\nb.moe（空のファイル）");
    EXPECT_EQ(moetest::ReadBytes(drives.bRoot + "/a.bmp"), moetest::ExpectedBmp(a));
    EXPECT_FALSE(fs::exists(drives.bRoot + "/c.bmp"));
    EXPECT_TRUE(window->FileList->Selected(0) && window->FileList->Selected(1));
    EXPECT_FALSE(window->FileList->Selected(2));
    EXPECT_TRUE(PreviewShown());
}

// A reading of the tests' own in place of ReadPicture, for a file that takes as long as the
// test wants: each reading is held until it is abandoned or let go, then reads as usual.
class HeldReading {
  public:
    HeldReading() {
        SetPictureReading(
            [this](const fs::path& source, MoePicture& picture, const std::atomic<bool>* abandon) {
                while (!released_ && !*abandon) {
                    std::this_thread::yield();
                }
                if (*abandon) {
                    ++abandoned_;
                    return ConvertResult{ConvertStatus::Cancelled};
                }
                return ReadPicture(source, picture, abandon);
            });
    }
    ~HeldReading() { SetPictureReading(nullptr); }
    void Release() { released_ = true; }
    int Abandoned() const { return abandoned_; }

  private:
    std::atomic<bool> released_ = false;
    std::atomic<int> abandoned_ = 0;
};

// The file is read off the window's thread: while it is read, the windows answer (the version
// box opens and closes), and a further look or closing the preview stops the reading at once.
TEST_F(PreviewTest, ReadsOffTheWindowsThreadAndAFurtherLookOrClosingStopsIt) {
    HeldReading held;
    vcltest::DoubleClickRow(*window->FileList, 0);
    TPreviewWindow* preview = Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(vcltest::WidgetOf(preview)->isVisible());
    EXPECT_TRUE(preview->Reading());
    EXPECT_EQ(preview->Caption(), "a.moe");
    EXPECT_EQ(preview->Heading->Caption(), "読み込み中…");

    const std::vector<vcltest::SeenBox> boxes = vcltest::CloseBoxesDuring(
        [&] { QTest::mouseClick(vcltest::WidgetOf(window->VerInfoButton), Qt::LeftButton); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "バージョン情報");
    EXPECT_TRUE(preview->Reading());

    vcltest::EnterRow(*window->FileList, 2);
    EXPECT_EQ(held.Abandoned(), 1);  // a.moe's reading, for c.moe's
    EXPECT_TRUE(preview->Reading());
    EXPECT_EQ(preview->Caption(), "c.moe");
    vcltest::WidgetOf(preview)->close();
    EXPECT_EQ(held.Abandoned(), 2);
    EXPECT_FALSE(preview->Reading());

    held.Release();
    vcltest::DoubleClickRow(*window->FileList, 0);
    ASSERT_TRUE(WaitFor([&] { return PreviewShown(); }));
    EXPECT_EQ(preview->Caption(), "a.moe (37 × 21)");
    EXPECT_EQ(WrongPixels(a), 0);
}

// The window's end stops a reading under way; nothing waits for the file.
TEST_F(PreviewTest, TheWindowsEndStopsTheReading) {
    HeldReading held;
    vcltest::DoubleClickRow(*window->FileList, 2);
    ASSERT_NE(Preview(), nullptr);
    ASSERT_TRUE(Preview()->Reading());
    window.reset();
    EXPECT_EQ(held.Abandoned(), 1);
}

void NoThreadToBeHad(std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

// With no thread to be had, the file is read on the window's thread: the look still shows it.
TEST_F(PreviewTest, WithoutAThreadTheFileIsReadAllTheSame) {
    vcl::SetThreadStarter(NoThreadToBeHad);
    vcltest::DoubleClickRow(*window->FileList, 0);
    vcl::SetThreadStarter(nullptr);
    EXPECT_TRUE(PreviewShown());
    EXPECT_EQ(Preview()->Caption(), "a.moe (37 × 21)");
    EXPECT_EQ(WrongPixels(a), 0);
}

// SIGTERM during a reading ends the program as the Exit button does, at once: the window's
// thread is free to take the signal.
TEST_F(PreviewTest, SigtermDuringAReadingEndsTheProgram) {
    HeldReading held;
    const ChildDrives child;
    EXPECT_EXIT(
        {
            ChildDrives::Report(drives);
            ::alarm(20);  // a process that kept waiting fails rather than hangs
            OnTerminationSignal([&] { window->ExitButtonClick(nullptr); });
            CatchTerminationSignals(TerminationSignalHandler);
            vcltest::DoubleClickRow(*window->FileList, 0);
            if (Preview() == nullptr || !Preview()->Reading()) {
                std::_Exit(2);
            }
            ::kill(::getpid(), SIGTERM);
            WaitFor([] { return false; });
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
