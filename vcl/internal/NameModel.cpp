// SPDX-License-Identifier: MIT
#include "vcl/internal/NameModel.h"

#include "vcl/internal/QtText.h"

namespace vcl {

void NameModel::SetNames(std::shared_ptr<const std::vector<std::string>> names,
                         std::optional<std::vector<std::uint32_t>> rows) {
    beginResetModel();
    names_ = std::move(names);
    // Places that are every name are every name.
    rows_ = rows && rows->size() != names_->size() ? std::move(rows) : std::nullopt;
    endResetModel();
}

int NameModel::Count() const {
    return static_cast<int>(rows_ ? rows_->size() : names_->size());
}

const std::string& NameModel::Name(int row) const {
    const auto place = static_cast<std::size_t>(row);
    return (*names_)[rows_ ? (*rows_)[place] : place];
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
