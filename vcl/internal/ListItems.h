// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: what the list pickers keep in their items, and how they draw them.

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

#include <QByteArray>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <string>

namespace vcl {

// The file system's bytes of an item: a folder's full path, or a file's name.
constexpr int kBytesRole = Qt::UserRole;
// How many steps an item is indented.
constexpr int kIndentRole = Qt::UserRole + 1;

QListWidgetItem* MakeItem(QListWidget* list, const std::string& bytes, const QString& text);
std::string ItemBytes(const QListWidgetItem* item);

// Rows of a fixed height, each indented by its kIndentRole steps.
class ItemDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height) { itemHeight_ = height; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    int itemHeight_ = 16;
};

}  // namespace vcl
