// SPDX-License-Identifier: MIT
// Names as the window shows them: every glyph whole inside its list row or label, at the
// design's sizes, underscores and descenders included.
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "MainWindowTest.h"
#include "support/Input.h"
#include "support/Widgets.h"
#include "vcl/internal/ListItems.h"
#include "vcl/internal/TextLine.h"

namespace {

namespace fs = std::filesystem;
using vcltest::DoubleClickRow;
using vcltest::ListOf;
using vcltest::RowOf;

// The rows of `box` in `image` that hold a pixel other than `background`, top to bottom,
// counted from the box's top.
std::vector<int> InkRows(const QImage& image, const QRect& box, QRgb background) {
    std::vector<int> rows;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (image.pixel(x, y) != background) {
                rows.push_back(y - box.top());
                break;
            }
        }
    }
    return rows;
}

// The first column right of the first blot of ink in `box` (an icon) that has no ink.
int RightOfFirstBlot(const QImage& image, const QRect& box, QRgb background) {
    bool inBlot = false;
    for (int x = box.left(); x <= box.right(); ++x) {
        bool ink = false;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            ink = ink || image.pixel(x, y) != background;
        }
        if (ink) {
            inBlot = true;
        } else if (inBlot) {
            return x;
        }
    }
    return box.right();
}

// How many ink pixels `box` holds.
int InkCount(const QImage& image, const QRect& box, QRgb background) {
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            count += image.pixel(x, y) != background ? 1 : 0;
        }
    }
    return count;
}

// `text` drawn in `font` (as it is, unfitted) on white.
QImage Drawn(const QString& text, const QFont& font) {
    QImage image(100, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(10, 25), text);
    return image;
}

// How many pixel rows `text` covers when drawn in `font` with nothing to cut it.
int RowsOf(const std::string& text, const QFont& font) {
    QImage image(1200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(vcl::LineOf(font).font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(10, 50), QString::fromStdString(text));
    painter.end();
    return static_cast<int>(InkRows(image, image.rect(), qRgb(255, 255, 255)).size());
}

// The names to show: underscores, descenders, a capital with a tail, brackets, kanji and kana
// with voiced marks; one with spaces where the first has underscores, and one with the kana
// without their marks, which must both look different.
const std::vector<std::string> kNames = {
    "a_b gjpy_Q.moe",  "___.moe",        "jyp,g_(Q)|.moe", "画像_データ_gjpy.moe",
    "ダぱ[驚](1).moe", "a b gjpy Q.moe", "タは[驚](1).moe"};
constexpr const char* kFolder = "sub_dir_gjpy(1)|";

// Whether `text` holds what reaches lowest in the faces, a descender, a bracket and a bar: its
// lowest ink then lies on the line's lowest row.
bool ReachesLowest(const std::string& text) {
    return text.find_first_of("gjpy") != std::string::npos &&
           text.find_first_of("(") != std::string::npos && text.find('|') != std::string::npos;
}

class LegibleNamesTest : public MainWindowTest {
  protected:
    LegibleNamesTest() {
        fs::create_directories(drives.start + "/" + kFolder);
        for (const std::string& name : kNames) {
            vcltest::Touch(drives.start + "/" + kFolder + "/" + name);
        }
        // Enter it on both sides: its files fill FileList, its path both labels.
        for (TDirectoryListBox* fold : {window->SrcFold, window->DstFold}) {
            DoubleClickRow(*fold, RowOf(*fold, drives.aRoot));
            DoubleClickRow(*fold, RowOf(*fold, "start"));
            DoubleClickRow(*fold, RowOf(*fold, kFolder));
        }
    }

    // Checks that every row holding one of `texts` shows each of them whole: as many ink rows
    // as the text has uncut, all inside the row; and for rows as high as the font's
    // characters, descenders, brackets and bars on the row's lowest line.
    void ExpectRowsWhole(const TControl& control, const std::vector<std::string>& texts,
                         int rowHeight) {
        QListView* list = ListOf(control);
        ASSERT_NE(list, nullptr);
        list->clearSelection();
        list->setCurrentIndex(QModelIndex());
        QCoreApplication::processEvents();  // the list lays its rows out from the event loop
        const QImage image = list->viewport()->grab().toImage();
        const QRgb background = list->palette().color(QPalette::Base).rgb();
        for (const std::string& text : texts) {
            SCOPED_TRACE(control.Name() + ": " + text);
            const int row = RowOf(control, text);
            ASSERT_GE(row, 0);
            const QModelIndex index = list->model()->index(row, 0);
            QRect cell = list->visualRect(index);
            EXPECT_EQ(cell.height(), rowHeight);
            // The text only, right of the icon.
            if (!index.data(Qt::DecorationRole).value<QIcon>().isNull()) {
                cell.setLeft(RightOfFirstBlot(image, cell, background));
            }
            const std::vector<int> ink = InkRows(image, cell, background);
            EXPECT_EQ(static_cast<int>(ink.size()), RowsOf(text, list->font()));
            if (rowHeight == 12 && ReachesLowest(text)) {
                ASSERT_FALSE(ink.empty());
                EXPECT_EQ(ink.back(), rowHeight - 1);
            }
        }
    }
};

TEST_F(LegibleNamesTest, FileRowsShowEveryGlyphWhole) {
    ExpectRowsWhole(*window->FileList, kNames, 12);

    // Underscores are seen: "a_b gjpy_Q.moe" is not drawn as "a b gjpy Q.moe".
    QListView* list = ListOf(*window->FileList);
    const QImage image = list->viewport()->grab().toImage();
    const QRgb background = list->palette().color(QPalette::Base).rgb();
    const auto inkOf = [&](const std::string& name) {
        const QModelIndex index = list->model()->index(RowOf(*window->FileList, name), 0);
        return InkCount(image, list->visualRect(index), background);
    };
    EXPECT_GT(inkOf("a_b gjpy_Q.moe"), inkOf("a b gjpy Q.moe"));
    // The voiced marks are seen: "ダぱ" does not read "タは".
    EXPECT_GT(inkOf("ダぱ[驚](1).moe"), inkOf("タは[驚](1).moe"));
}

// Run once per face (LEGIBLE_FACE, with fontconfig offering that face alone): the window is
// drawn in it, and its kana are glyphs, not the boxes of a face without them.
TEST_F(LegibleNamesTest, TheWindowIsDrawnInTheFaceOfThisRun) {
    const char* face = std::getenv("LEGIBLE_FACE");
    if (face == nullptr) {
        GTEST_SKIP() << "run by the legible_names_in_* tests, each with a face of its own";
    }
    const QFont font = vcltest::WidgetOf(window->FileList)->font();
    EXPECT_EQ(QFontInfo(font).family().toStdString(), face);
    const QFont drawn = vcl::LineOf(font).font;
    EXPECT_GE(QFontInfo(drawn).pixelSize(), 9);  // smaller only as far as the ink needs
    // A character no face has is drawn as the box a missing glyph gets.
    const QImage box = Drawn(QString::fromUcs4(U"\U0010FFFD"), drawn);
    for (const char* glyph : {"ダ", "ぱ", "画"}) {
        EXPECT_NE(Drawn(QString::fromUtf8(glyph), drawn), box) << glyph;
    }
    // A picture of the window in this face, for people to look at.
    if (const char* picture = std::getenv("LEGIBLE_PICTURE")) {
        EXPECT_TRUE(vcltest::WidgetOf(window)->grab().save(QString::fromLocal8Bit(picture)));
    }
}

TEST_F(LegibleNamesTest, FolderRowsShowEveryGlyphWhole) {
    ExpectRowsWhole(*window->SrcFold, {kFolder, "start"}, 16);
    ExpectRowsWhole(*window->DstFold, {kFolder}, 16);
}

TEST_F(LegibleNamesTest, PathLabelsShowEveryGlyphWholeAndNothingOutside) {
    QWidget* form = vcltest::WidgetOf(window);
    const QImage image = form->grab().toImage();
    // Right of the labels (which end at 673) the window shows nothing but its face.
    for (TLabel* label : {window->SrcLabel, window->DstLabel}) {
        SCOPED_TRACE(label->Name());
        const std::string path = drives.start + "/" + kFolder;
        ASSERT_EQ(label->Caption(), path);
        const QRect box(label->Left(), label->Top(), label->Width(), label->Height());
        EXPECT_EQ(box.height(), 12);
        const QRgb background = image.pixel(box.right() + 4, box.top());
        const std::vector<int> ink = InkRows(image, box, background);
        EXPECT_EQ(static_cast<int>(ink.size()), RowsOf(path, vcltest::WidgetOf(label)->font()));
        ASSERT_FALSE(ink.empty());
        EXPECT_EQ(ink.back(),
                  11);  // the line of brackets, bars and descenders is the label's lowest
        // The lines just above and below the label, from its left edge to the window's right
        // edge, hold nothing but the face (the two labels are 4 lines apart).
        const QRect above(box.left(), box.top() - 1, form->width() - box.left(), 1);
        const QRect below(box.left(), box.bottom() + 1, form->width() - box.left(), 1);
        EXPECT_TRUE(InkRows(image, above, background).empty());
        EXPECT_TRUE(InkRows(image, below, background).empty());
    }
}

}  // namespace
