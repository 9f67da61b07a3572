// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/Input.h"
#include "support/Widgets.h"
#include "vcl/Application.h"
#include "vcl/Button.h"
#include "vcl/Form.h"
#include "vcl/Label.h"
#include "vcl/ProgressBar.h"

namespace {

// Checks a form as a real window: its size, position and buttons, tab order, inherited fonts,
// closing, and files dropped on it. The tests set properties on a TForm, show it, and compare what
// the form reports with the state of the Qt widget behind it. Those that need the focus or the
// frame first wait until the window is active or exposed, since neither can be relied on straight
// after Show. Closing and dropping are driven from the widget's side and observed through the
// form's handlers.
TEST(Form, FixedSizeWindowWithoutMaximizeButton) {
    TForm form(Application);
    form.SetBorderStyle(bsSingle);
    form.SetBorderIcons(biSystemMenu | biMinimize);
    form.SetCaption("「ミナトリウム」 ビットマップコンバータ Ver1.00");
    form.SetPosition(243, 172);
    form.SetClientSize(681, 441);
    form.Show();

    EXPECT_EQ(form.Caption(), "「ミナトリウム」 ビットマップコンバータ Ver1.00");
    EXPECT_EQ(form.ClientWidth(), 681);
    EXPECT_EQ(form.ClientHeight(), 441);
    EXPECT_EQ(form.Left(), 243);
    EXPECT_EQ(form.Top(), 172);
    const QWidget* window = vcltest::WidgetOf(&form);
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), QSize(681, 441));
    EXPECT_EQ(window->maximumSize(), QSize(681, 441));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

// A window that would reach past its screen's free area (1024 x 768 here) opens centred in it;
// one that fits stays where it was put (above); one larger than the area keeps its title bar
// on the screen. The frame counts, where the window system gives one.
TEST(Form, AWindowThatWouldLeaveTheScreenOpensCentredOnIt) {
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    struct Case {
        QPoint position;
        QSize size;
    };
    // The first window would end at 600 + 681 = 1281 across and 500 + 441 = 941 down, past both
    // edges. The second is small but starts 40 pixels left of the screen. The third is larger than
    // the area both ways, so it cannot be centred inside it.
    for (const Case& c :
         {Case{{600, 500}, {681, 441}}, Case{{-40, 10}, {300, 200}}, Case{{0, 0}, {1200, 900}}}) {
        SCOPED_TRACE(c.size.width());
        TForm form(Application);
        form.SetBorderStyle(bsSingle);
        form.SetPosition(c.position.x(), c.position.y());
        form.SetClientSize(c.size.width(), c.size.height());
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(vcltest::WidgetOf(&form)));
        const QRect frame = vcltest::WidgetOf(&form)->frameGeometry();
        // The frame is told only once the window is up: centred up to its width.
        const int slack = frame.width() - c.size.width();
        if (c.size.width() <= area.width()) {
            EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y();
            // With no frame the slack is 0 and the centres must agree exactly; a frame that adds 8
            // pixels to the width allows them to be 8 apart.
            EXPECT_LE(std::abs(frame.center().x() - area.center().x()), slack);
            EXPECT_LE(std::abs(frame.center().y() - area.center().y()), slack);
        } else {
            EXPECT_EQ(frame.topLeft(), area.topLeft());
        }
    }
}

TEST(Form, TabFollowsTabOrderNotCreationAndTheFirstHasTheFocus) {
    TForm form(Application);
    form.SetClientSize(300, 200);
    new TLabel(&form);  // takes no focus
    auto* third = new TButton(&form);
    auto* bar = new TProgressBar(&form);  // in the order, but never focused
    auto* first = new TButton(&form);
    auto* second = new TButton(&form);
    // The order is first, bar, second, third, unlike the order of creation. Tab from first passes
    // over the bar at 1 to second, goes on to third, and then wraps round to first.
    third->SetTabOrder(3);
    bar->SetTabOrder(1);
    first->SetTabOrder(0);
    second->SetTabOrder(2);
    form.Show();
    // Qt gives the keyboard focus only within an active window, so focusWidget would be null
    // without this step and the wait after it.
    QApplication::setActiveWindow(vcltest::WidgetOf(&form));
    ASSERT_TRUE(QTest::qWaitForWindowActive(vcltest::WidgetOf(&form)));

    EXPECT_EQ(QApplication::focusWidget(), vcltest::WidgetOf(first));
    std::vector<QWidget*> visited;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, (std::vector<QWidget*>{vcltest::WidgetOf(second), vcltest::WidgetOf(third),
                                              vcltest::WidgetOf(first)}));
}

TEST(Form, ControlsUseTheFormsFontUnlessGivenTheirOwn) {
    TForm form(Application);
    form.SetFont({"ＭＳ Ｐゴシック", -12});
    auto* plain = new TButton(&form);
    auto* large = new TButton(&form);
    large->SetFont({"ＭＳ Ｐゴシック", -20});
    EXPECT_EQ(plain->Font(), (TFont{"ＭＳ Ｐゴシック", -12}));
    EXPECT_EQ(large->Font(), (TFont{"ＭＳ Ｐゴシック", -20}));

    // The face is drawn with an installed Japanese gothic of its metrics.
    const QFontInfo drawn(vcltest::WidgetOf(plain)->font());
    // QFontInfo describes the font actually matched, while QFont would only repeat the family
    // asked for.
    EXPECT_EQ(drawn.family(), QStringLiteral("IPAPGothic"));
    // The height of -12 set on the form comes out as 12 pixels.
    EXPECT_EQ(drawn.pixelSize(), 12);
    EXPECT_TRUE(QFontMetrics(vcltest::WidgetOf(plain)->font()).inFontUcs4(U'変'));
}

}  // namespace

namespace {

// The window system's close request asks OnCloseQuery first; its answer decides.
TEST(Form, CloseQueryDecidesWhetherTheWindowCloses) {
    TForm form(Application);
    form.Show();
    int asked = 0;
    bool allow = false;
    // The handler answers through canClose, which is passed by reference. Counting the calls shows
    // that a refused request and a granted one each ask exactly once.
    form.OnCloseQuery = [&](TObject* sender, bool& canClose) {
        EXPECT_EQ(sender, &form);
        ++asked;
        canClose = allow;
    };
    // A refusal makes close return false and leaves the window visible.
    EXPECT_FALSE(vcltest::WidgetOf(&form)->close());
    EXPECT_TRUE(vcltest::WidgetOf(&form)->isVisible());
    allow = true;
    EXPECT_TRUE(vcltest::WidgetOf(&form)->close());
    EXPECT_FALSE(vcltest::WidgetOf(&form)->isVisible());
    EXPECT_EQ(asked, 2);
}

TEST(Form, DroppedLocalFilesReachTheHandlerInOrderAsFullPaths) {
    TForm form(Application);
    form.SetClientSize(300, 200);
    std::vector<std::vector<std::string>> drops;
    form.OnDropFiles = [&](TObject* sender, const std::vector<std::string>& files) {
        EXPECT_EQ(sender, &form);
        drops.push_back(files);
    };
    form.Show();

    // A name that is not UTF-8 arrives as the file system's bytes.
    const std::string odd = "/tmp/\xff\xfe.moe";
    // The web address between the two local files is left out, but the drop is still accepted and
    // the other two keep their order.
    EXPECT_TRUE(vcltest::DropUrls(form, {QUrl::fromLocalFile(QStringLiteral("/data/b.moe")),
                                         QUrl(QStringLiteral("https://example.org/x.moe")),
                                         QUrl::fromLocalFile(QStringLiteral("/data/フォルダ"))}));
    EXPECT_TRUE(vcltest::DropFiles(form, {odd}));
    // The handler is called once per drop with the whole list, not once per file.
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[0], (std::vector<std::string>{"/data/b.moe", "/data/フォルダ"}));
    EXPECT_EQ(drops[1], std::vector<std::string>{odd});
}

TEST(Form, ADragIsRefusedWithoutAHandlerOrWithoutLocalFiles) {
    TForm form(Application);
    form.SetClientSize(300, 200);
    form.Show();
    // No handler is set yet, so even a local file is refused. Further down a handler is set, but
    // the only URL is not a local file, so the drop is refused again and the handler never runs.
    EXPECT_FALSE(vcltest::DropFiles(form, {"/data/b.moe"}));

    int drops = 0;
    form.OnDropFiles = [&](TObject*, const std::vector<std::string>&) { ++drops; };
    EXPECT_FALSE(vcltest::DropUrls(form, {QUrl(QStringLiteral("https://example.org/x.moe"))}));
    EXPECT_EQ(drops, 0);
}

}  // namespace
