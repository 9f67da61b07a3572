// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QProxyStyle>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "support/MessageBoxes.h"
#include "support/TestApplication.h"
#include "support/Wait.h"
#include "support/Widgets.h"
#include "vcl/Application.h"
#include "vcl/Button.h"
#include "vcl/Exception.h"
#include "vcl/Form.h"

namespace {

using vcltest::CloseBoxesDuring;
using vcltest::SeenBox;

// Exercises the global Application object: its message boxes, exception display, event run and
// CreateForm. A call that opens a box returns after the box has closed, so something else must act
// on the box meanwhile. CloseBoxesDuring does this for a lambda and returns a SeenBox per box; two
// tests use a 5 ms QTimer of their own to reach the live QMessageBox and click its first button.
// The tests share one Application and one QApplication, so the style, the component count and the
// main form are put back after use.
TEST(Application, ThereIsOnePerProcess) {
    EXPECT_THROW(TApplication second, Exception);
    EXPECT_NE(Application, nullptr);
}

TEST(MessageBox, TextCaptionOneOkButtonNoIconModal) {
    const std::vector<SeenBox> boxes = CloseBoxesDuring(
        [] { Application->MessageBox("一行目\r\n二行目\r\n三行目", "バージョン情報"); });
    ASSERT_EQ(boxes.size(), 1u);
    // Each CR LF passed in reaches the box as one line feed, so three lines stay three.
    EXPECT_EQ(boxes[0].text, "一行目\n二行目\n三行目");
    EXPECT_EQ(boxes[0].caption, "バージョン情報");
    EXPECT_EQ(boxes[0].icon, QMessageBox::NoIcon);
    EXPECT_TRUE(boxes[0].ok);
    EXPECT_EQ(boxes[0].modality, Qt::ApplicationModal);
}

// Wide enough for the caption in a title bar (drawn bold) with room for the bar's buttons, and
// for its text; from the window's thread and from a worker alike.
// A style that puts icons on dialog buttons, as some desktops' do.
class ButtonIconStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    // Answers one hint itself and forwards the rest to the wrapped style, so nothing else about
    // the look changes.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// Dialogs with a caption and a close button but nothing to minimize or maximize, and buttons
// of text alone, whatever the style: the message box and the standard exception display.
TEST(MessageBox, IsADialogWithoutMinimizeMaximizeOrButtonIcons) {
    // Kept as a name, not a pointer: setStyle takes ownership of the new style and deletes the one
    // it replaces.
    const QString style = QApplication::style()->name();
    QApplication::setStyle(new ButtonIconStyle(style));
    const std::vector<SeenBox> boxes = CloseBoxesDuring([] {
        Application->MessageBox("変換終了", "成功");
        Application->ShowException(Exception("開けません。"));
        std::atomic<bool> closed = false;
        std::thread worker([&closed] {
            Application->MessageBox("変換終了", "ワーカー");
            closed = true;
        });
        // Joining straight away would block the GUI thread, which has to show and close the
        // worker's box, and both threads would wait for ever.
        EXPECT_TRUE(vcltest::WaitFor([&closed] { return closed.load(); }));
        worker.join();
    });
    // Restored before the first ASSERT, which would leave the test on failure and pass the style
    // on to later tests.
    QApplication::setStyle(style);
    ASSERT_EQ(boxes.size(), 3u);
    for (const SeenBox& box : boxes) {
        SCOPED_TRACE(box.caption);
        // The window type is a value within the mask, not a single bit: Qt::Window is 1 and
        // Qt::Dialog is 3, so a plain bit test would also accept an ordinary window.
        EXPECT_EQ(box.flags & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_TRUE(box.flags & Qt::CustomizeWindowHint);
        EXPECT_TRUE(box.flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(box.flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(box.flags & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(box.buttonIcons);
    }
}

TEST(MessageBox, IsAsWideAsItsCaptionAndItsTextNeed) {
    struct Case {
        const char* text;
        const char* caption;
    };
    // In the first case the caption is far wider than the text, in the third a line is far wider
    // than the caption, so each has to set the width once.
    const Case cases[] = {
        {"x", "ミナトリウム ビットマップコンバータ"},
        {"変換終了", "成功"},
        {"変換終了\r\n長い名前のファイル_まだ続きます.moe（空のファイル）", "ファイルエラー"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        for (const bool fromWorker : {false, true}) {
            int width = 0, captionWidth = 0, textWidth = 0;
            QTimer looker;
            looker.setInterval(5);
            QObject::connect(&looker, &QTimer::timeout, [&] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    auto* box = qobject_cast<QMessageBox*>(widget);
                    if (box == nullptr || !box->isVisible()) {
                        continue;
                    }
                    QFont bold = box->font();
                    bold.setBold(true);
                    width = box->width();
                    captionWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
                    for (const QString& line : box->text().split(u'\n')) {
                        // Keeps the widest line, since the lines are stacked and do not add up.
                        textWidth =
                            std::max(textWidth, QFontMetrics(box->font()).horizontalAdvance(line));
                    }
                    box->buttons().front()->click();
                }
            });
            looker.start();
            if (fromWorker) {
                std::thread worker([&] { Application->MessageBox(c.text, c.caption); });
                // The looker sets width on this thread, so it needs no atomic; zero means that no
                // box has been seen yet.
                EXPECT_TRUE(vcltest::WaitFor([&] { return width != 0; }));
                worker.join();
            } else {
                Application->MessageBox(c.text, c.caption);
            }
            // A caption 240 pixels wide in bold, for example, needs a box of at least 340.
            EXPECT_GE(width, captionWidth + 100);  // the icon and buttons of the title bar
            EXPECT_GT(width, textWidth);
        }
    }
}

TEST(MessageBox, CtrlCCopiesCaptionAndText) {
    QString copied;
    QTimer copier;
    copier.setInterval(5);
    QObject::connect(&copier, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            QApplication::setActiveWindow(box);  // a shortcut acts in the active window
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
            // Read while the box is still open, straight after the key press; the click below then
            // lets MessageBox return.
            copied = QGuiApplication::clipboard()->text();
            box->buttons().front()->click();
        }
    });
    copier.start();
    Application->MessageBox("変換終了\r\nb.moe", "成功");
    // Caption, text and button label stand between dashed rules, and the CR LF of the text is
    // copied as a plain line feed.
    EXPECT_EQ(copied.toStdString(),
              "---------------------------\n成功\n---------------------------\n"
              "変換終了\nb.moe\n---------------------------\nOK\n"
              "---------------------------\n");
}

TEST(MessageBox, StandardExceptionDisplayHasTitleAndErrorIcon) {
    const std::vector<SeenBox> boxes =
        CloseBoxesDuring([] { Application->ShowException(Exception("開けません。")); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "開けません。");
    // The caller gives no caption or icon here; ShowException supplies both.
    EXPECT_EQ(boxes[0].caption, vcltest::kTitle);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes[0].ok);
}

TEST(Dispatch, AnExceptionFromAHandlerIsShownAndEventsGoOn) {
    TForm form(Application);
    auto* button = new TButton(&form);
    int clicks = 0;
    button->OnClick = [&](TObject*) {
        // Counted before the throw, so the first click is recorded too and the second one passes
        // without an exception.
        if (++clicks == 1) {
            throw Exception("一度目は失敗");
        }
    };
    form.Show();
    const std::vector<SeenBox> boxes = CloseBoxesDuring([&] {
        QTest::mouseClick(vcltest::WidgetOf(button), Qt::LeftButton);
        QTest::mouseClick(vcltest::WidgetOf(button), Qt::LeftButton);
    });
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "一度目は失敗");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
}

// Records what its constructor saw of the reference CreateForm fills.
class SeenForm : public TForm {
  public:
    // CreateForm constructs the form itself, so the test talks to the constructor through statics.
    // This one must point at the variable handed to CreateForm before a SeenForm is built, because
    // the constructor dereferences it.
    static inline SeenForm** reference = nullptr;
    static inline bool referenceWasSet = false;
    static inline bool fail = false;

    explicit SeenForm(TComponent* owner) : TForm(owner) {
        // Checked before the throw, so a failing construction is recorded as well.
        referenceWasSet = *reference == this;
        if (fail) {
            throw Exception("作れません");
        }
    }
};

TEST(CreateForm, ReferenceIsSetDuringConstructionAndEmptiedOnFailure) {
    SeenForm* form = nullptr;
    SeenForm::reference = &form;
    // Compared as a difference, since Application may already own components.
    const int before = Application->ComponentCount();

    SeenForm::fail = true;
    EXPECT_THROW(Application->CreateForm(form), Exception);
    EXPECT_TRUE(SeenForm::referenceWasSet);
    // The reference pointed at the form during construction; left set, it would now point at a
    // destroyed object.
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(Application->ComponentCount(), before);
    EXPECT_EQ(Application->MainForm(), nullptr);

    SeenForm::fail = false;
    // The failed attempt left this true, which would hide a missing assignment in the second one.
    SeenForm::referenceWasSet = false;
    Application->CreateForm(form);
    EXPECT_TRUE(SeenForm::referenceWasSet);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Application->MainForm(), form);

    // Closing the main form ends the run.
    QTimer::singleShot(50, [form] { form->Close(); });
    // The timer fires once Run handles events, so Close is called from inside the run and Run
    // returns. The form is then hidden but still exists.
    Application->Run();
    EXPECT_FALSE(vcltest::WidgetOf(form)->isVisible());

    delete form;  // the application forgets it
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_EQ(Application->ComponentCount(), before);
}

}  // namespace
