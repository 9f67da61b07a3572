// SPDX-License-Identifier: MIT
#include "vcl/internal/NameModel.h"

#include "vcl/internal/QtText.h"

namespace vcl {

void NameModel::SetNames(std::vector<std::string> names) {
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}

// The view asks for every row's index as it lays the rows out: answered without asking for
// the row and column counts.
QModelIndex NameModel::index(int row, int column, const QModelIndex& parent) const {
    return row >= 0 && row < Count() && column == 0 && !parent.isValid() ? createIndex(row, 0)
                                                                         : QModelIndex();
}

int NameModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant NameModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count() ||
        (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    return ToQString(Name(index.row()));
}

// What a list widget gives its items and its root, so that views and assistive technology see
// the rows as they see a list widget's.
Qt::ItemFlags NameModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= Count()) {
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled |
           Qt::ItemIsDragEnabled;
}

}  // namespace vcl
