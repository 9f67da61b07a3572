// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: the rows of the file picker.

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

#include <QAbstractListModel>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vcl {

// Rows that show names from a list, each row's text the name read as UTF-8. A big folder
// holds many thousands: the list is shared with whoever read it, not copied, the rows are its
// places, and a row's text is made only when a view asks for it (one row's size stands for
// all, so that is the rows drawn and looked at).
class NameModel : public QAbstractListModel {
  public:
    using QAbstractListModel::QAbstractListModel;

    // The rows become the names at `rows` (places in `names`, increasing), or all of them;
    // views see a reset.
    void SetNames(std::shared_ptr<const std::vector<std::string>> names,
                  std::optional<std::vector<std::uint32_t>> rows = std::nullopt);
    int Count() const;
    const std::string& Name(int row) const;

    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    std::shared_ptr<const std::vector<std::string>> names_ =
        std::make_shared<const std::vector<std::string>>();
    std::optional<std::vector<std::uint32_t>> rows_;  // nothing: every name, in its place
};

}  // namespace vcl
