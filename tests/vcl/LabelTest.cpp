// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <memory>

#include "support/Widgets.h"
#include "vcl/Application.h"
#include "vcl/Form.h"
#include "vcl/Label.h"
#include "vcl/internal/TextLine.h"

namespace {

class LabelTest : public ::testing::Test {
  protected:
    LabelTest() {
        form->SetFont({"ＭＳ Ｐゴシック", -12});
        label->SetBounds(8, 408, 585, 12);
    }
    int TextWidth(const std::string& text) const {
        // Measured in the face as labels draw it.
        return QFontMetrics(vcl::LineOf(vcltest::WidgetOf(label)->font()).font)
            .horizontalAdvance(QString::fromStdString(text));
    }

    std::unique_ptr<TForm> form = std::make_unique<TForm>(Application);
    TLabel* label = new TLabel(form.get());
};

TEST_F(LabelTest, AutoSizeFitsTheTextAndKeepsThePlace) {
    label->SetCaption("入力フォルダ");
    EXPECT_EQ(label->Left(), 8);
    EXPECT_EQ(label->Top(), 408);
    EXPECT_EQ(label->Width(), TextWidth("入力フォルダ"));
    EXPECT_EQ(label->Height(), 12);  // the characters' height, as the design lays labels out

    label->SetCaption("入力フォルダ：長いほうの見出し");
    EXPECT_EQ(label->Width(), TextWidth("入力フォルダ：長いほうの見出し"));

    // A larger font of the form's reaches the label and sizes it again.
    const int before = label->Width();
    form->SetFont({"ＭＳ Ｐゴシック", -20});
    EXPECT_GT(label->Width(), before);
    EXPECT_EQ(label->Width(), TextWidth("入力フォルダ：長いほうの見出し"));
}

TEST_F(LabelTest, WithoutAutoSizeLongTextIsCutOffAtTheRightEdge) {
    label->SetAutoSize(false);
    const std::string path(200, 'W');  // far wider than 585 pixels
    label->SetCaption(path);
    ASSERT_GT(TextWidth(path), 585);
    EXPECT_EQ(label->Width(), 585);
    EXPECT_EQ(label->Height(), 12);
    EXPECT_EQ(label->Caption(), path);  // nothing shortened or replaced by an ellipsis

    // Drawn up to its right edge, not wrapped onto a second line.
    const QImage image = vcltest::WidgetOf(label)->grab().toImage();
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    bool inkAtRightEdge = false;
    for (int x = image.width() - 8; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            inkAtRightEdge = inkAtRightEdge || image.pixel(x, y) != background;
        }
    }
    EXPECT_TRUE(inkAtRightEdge);
    EXPECT_FALSE(static_cast<QLabel*>(vcltest::WidgetOf(label))->wordWrap());
}

TEST_F(LabelTest, ShowsTextAsItIsWithoutMarkup) {
    label->SetCaption("/tmp/<b>bold</b> & more");
    EXPECT_EQ(label->Caption(), "/tmp/<b>bold</b> & more");
    EXPECT_EQ(static_cast<QLabel*>(vcltest::WidgetOf(label))->textFormat(), Qt::PlainText);
}

}  // namespace
