#include "vcl/ListItems.h"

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

void ItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem indented(option);
    indented.rect.adjust(IndentOf(index), 0, 0, 0);
    QStyledItemDelegate::paint(painter, indented, index);
}

QSize ItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSize natural = QStyledItemDelegate::sizeHint(option, index);
    return {natural.width() + IndentOf(index), itemHeight_};
}

}  // namespace vcl
