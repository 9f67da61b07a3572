// SPDX-License-Identifier: MIT
#include "vcl/internal/ListItems.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include "vcl/internal/TextLine.h"

namespace vcl {
namespace {

constexpr int kIndentStep = 8;

int IndentOf(const QModelIndex& index) {
    return index.data(kIndentRole).toInt() * kIndentStep;
}

}  // namespace

QListWidgetItem* MakeItem(QListWidget* list, const std::string& bytes, const QString& text) {
    // Filled first and then added: an item made inside the list makes Qt search the list for
    // it, which is quadratic over a big folder.
    auto* item = new QListWidgetItem(text);
    item->setData(kBytesRole, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    list->addItem(item);
    return item;
}

std::string ItemBytes(const QListWidgetItem* item) {
    return item->data(kBytesRole).toByteArray().toStdString();
}

// The style draws the row (background, selection, icon, focus) without its text; the text
// follows on the layer's line for the row's font, centred in the row (vcl/internal/TextLine.h).
void ItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    item.rect.adjust(IndentOf(index), 0, 0, 0);
    const QWidget* widget = item.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // Where the style would put the text, less the margin it leaves on each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textBox = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget)
                              .adjusted(margin, 0, -margin, 0);
    const QString text = item.text;
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const TextLine line = LineOf(item.font);
    const QFont& font = line.font;
    const int top = item.rect.top() + (item.rect.height() - line.height) / 2;
    const QPalette::ColorGroup group =
        (item.state & QStyle::State_Enabled) == 0  ? QPalette::Disabled
        : (item.state & QStyle::State_Active) != 0 ? QPalette::Normal
                                                   : QPalette::Inactive;
    const bool selected = (item.state & QStyle::State_Selected) != 0;
    painter->save();
    painter->setClipRect(item.rect);
    painter->setFont(font);
    painter->setPen(
        item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QPoint(textBox.left(), top + line.baseline),
                      QFontMetrics(font).elidedText(text, item.textElideMode, textBox.width()));
    painter->restore();
}

QSize ItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSize natural = QStyledItemDelegate::sizeHint(option, index);
    return {natural.width() + IndentOf(index), itemHeight_};
}

}  // namespace vcl
