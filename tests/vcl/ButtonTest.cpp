// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>

#include "support/Widgets.h"
#include "vcl/Application.h"
#include "vcl/Button.h"
#include "vcl/Form.h"

namespace {

// Checks that a TButton turns mouse and keyboard input into OnClick calls. The fixture shows a
// form with one focused button whose handler counts clicks and checks that the sender is the
// button itself. Each test sends Qt events to the underlying widget and then reads the count.
class ButtonTest : public ::testing::Test {
  protected:
    ButtonTest() {
        button->SetBounds(10, 10, 89, 33);
        button->SetCaption("変換開始");
        button->SetTabOrder(0);
        button->OnClick = [this](TObject* sender) {
            EXPECT_EQ(sender, button);
            ++clicks;
        };
        form->Show();
        vcltest::WidgetOf(button)->setFocus();
    }

    std::unique_ptr<TForm> form = std::make_unique<TForm>(Application);
    // Declared after form, whose pointer its initializer needs; the form owns the button and
    // destroys it.
    TButton* button = new TButton(form.get());
    int clicks = 0;
};

TEST_F(ButtonTest, ReportsOneClickForMouseSpaceAndEnter) {
    const std::pair<const char*, std::function<void(QWidget*)>> inputs[] = {
        {"mouse", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }},
        {"Space", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }},
        {"Return", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }},
        {"Enter on the keypad",
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier); }},
    };
    for (const auto& [name, press] : inputs) {
        SCOPED_TRACE(name);
        // Reset for each input, so a double report from one cannot make up for silence from
        // another.
        clicks = 0;
        press(vcltest::WidgetOf(button));
        EXPECT_EQ(clicks, 1);
    }
    EXPECT_EQ(button->Caption(), "変換開始");
}

TEST_F(ButtonTest, ADisabledButtonReportsNothing) {
    button->SetEnabled(false);
    QTest::mouseClick(vcltest::WidgetOf(button), Qt::LeftButton);
    QTest::keyClick(vcltest::WidgetOf(button), Qt::Key_Space);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
