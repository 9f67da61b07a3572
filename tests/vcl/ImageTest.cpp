// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <memory>

#include "support/Widgets.h"
#include "vcl/Application.h"
#include "vcl/Form.h"
#include "vcl/Image.h"

namespace {

// Pixels in, the same pixels on the screen at 1:1 from the top-left corner, whatever the rows'
// stride; the rest of the control shows the form's colour.
TEST(ImageTest, DrawsThePixelsAtOneToOne) {
    auto form = std::make_unique<TForm>(Application);
    form->SetClientSize(40, 30);
    auto* image = new TImage(form.get());
    image->SetBounds(0, 0, 40, 30);
    constexpr int kWidth = 7, kHeight = 5;
    constexpr std::size_t kStride = 3 * kWidth + 5;
    std::vector<std::uint8_t> rows(kStride * kHeight, 0xEE);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &rows[y * kStride + 3 * x];
            p[0] = static_cast<std::uint8_t>(10 * x);  // blue
            p[1] = static_cast<std::uint8_t>(20 * y);  // green
            p[2] = static_cast<std::uint8_t>(200);     // red
        }
    }
    image->SetPicture(kWidth, kHeight, rows.data(), kStride);
    EXPECT_EQ(image->Width(), 40);  // AutoSize is off
    form->Show();

    const QImage shown = vcltest::WidgetOf(image)->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(40, 30));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            EXPECT_EQ(shown.pixel(x, y), qRgb(200, 20 * y, 10 * x)) << x << "," << y;
        }
    }
    const QRgb face = vcltest::WidgetOf(form)->palette().color(QPalette::Button).rgb();
    EXPECT_EQ(shown.pixel(kWidth, 0), face);
    EXPECT_EQ(shown.pixel(0, kHeight), face);

    image->SetAutoSize(true);
    EXPECT_EQ(image->Width(), kWidth);
    EXPECT_EQ(image->Height(), kHeight);
    image->SetPicture(0, 0, nullptr, 0);  // cleared: the form's colour everywhere
    const QImage cleared = vcltest::WidgetOf(image)->grab().toImage();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            EXPECT_EQ(cleared.pixel(x, y), face) << x << "," << y;
        }
    }
}

}  // namespace
