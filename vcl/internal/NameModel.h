// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: the rows of the file picker.

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

#include <QAbstractListModel>
#include <string>
#include <vector>

namespace vcl {

// A list of names, each row's text the name read as UTF-8. A big folder holds many thousands:
// the names are kept as they are, one flat array, and a row's text is made only when a view
// asks for it (one row's size stands for all, so that is the rows drawn and looked at).
class NameModel : public QAbstractListModel {
  public:
    using QAbstractListModel::QAbstractListModel;

    // The rows become `names`; views see a reset.
    void SetNames(std::vector<std::string> names);
    int Count() const { return static_cast<int>(names_.size()); }
    const std::string& Name(int row) const { return names_[static_cast<std::size_t>(row)]; }

    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    std::vector<std::string> names_;
};

}  // namespace vcl
