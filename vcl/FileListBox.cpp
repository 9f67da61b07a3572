// SPDX-License-Identifier: MIT
#include "vcl/FileListBox.h"

#include <QListWidget>

#include "vcl/Drives.h"
#include "vcl/Exception.h"
#include "vcl/Form.h"
#include "vcl/internal/Dispatch.h"
#include "vcl/internal/DriveTable.h"
#include "vcl/internal/Folders.h"
#include "vcl/internal/InputEvents.h"
#include "vcl/internal/ListItems.h"
#include "vcl/internal/QtText.h"
#include "vcl/internal/Widgets.h"

namespace {
QListWidget* List(QWidget* widget) {
    return static_cast<QListWidget*>(widget);
}
}  // namespace

TFileListBox::TFileListBox(TForm* Owner, const std::string& mask)
    : TWinControl(Owner, new QListWidget(vcl::WidgetOf(Owner))),
      mask_(mask),
      delegate_(new vcl::ItemDelegate(vcl::WidgetOf(this))),
      watch_(std::make_unique<QObject>()) {
    QListWidget* list = List(vcl::WidgetOf(this));
    list->setItemDelegate(delegate_);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every row has the item height, and with the horizontal scroll bar off each is as wide as
    // the list: one row's size stands for all, so the layout does not measure every name.
    list->setUniformItemSizes(true);
    // Whatever changes the selection or the rows makes the selection be read again. The
    // widget outlives this object's own members (its base deletes it), so the connections
    // end with `watch_`.
    const auto forget = [this] { selectionRead_ = false; };
    QObject* watch = watch_.get();
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, watch, forget);
    const QAbstractItemModel* model = list->model();
    QObject::connect(model, &QAbstractItemModel::modelReset, watch, forget);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, watch, forget);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, watch, forget);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, watch, forget);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, watch, forget);
    QObject::connect(model, &QAbstractItemModel::dataChanged, watch, forget);
    vcl::ReportKeys(list, this, OnKeyDown);
    vcl::ReportDoubleClicks(list->viewport(), [this, list](int x, int y) {
        if (QListWidgetItem* item = list->itemAt(x, y); item != nullptr) {
            list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
            vcl::Fire(OnDblClick, this);
        }
    });
    const vcl::FolderListing* start = vcl::StartListing();
    Fill(vcl::StartFolder(),
         start != nullptr ? vcl::Matching(start->files, mask_) : std::vector<std::string>{});
}

TFileListBox::~TFileListBox() = default;

void TFileListBox::SetDirectory(const std::string& folder) {
    const std::string target = vcl::NormalFolder(folder);
    if (target == directory_) {
        return;
    }
    auto names = vcl::ReadFiles(target, mask_);
    if (!names) {
        throw Exception(vcl::CannotEnter(target));
    }
    Fill(target, std::move(*names));
}

void TFileListBox::SetDrive(const std::string& root) {
    const std::string drive = vcl::NormalFolder(root);
    if (drive == vcl::DriveOf(directory_)) {
        return;
    }
    SetDirectory(vcl::CurrentFolderOf(drive));
}

void TFileListBox::SetMultiSelect(bool multiSelect) {
    multiSelect_ = multiSelect;
    List(vcl::WidgetOf(this))
        ->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
}

int TFileListBox::ItemHeight() const {
    return delegate_->ItemHeight();
}

void TFileListBox::SetItemHeight(int height) {
    delegate_->SetItemHeight(height);
    List(vcl::WidgetOf(this))->doItemsLayout();
}

int TFileListBox::ItemCount() const {
    return List(vcl::WidgetOf(this))->count();
}

std::string TFileListBox::Item(int index) const {
    return index >= 0 && index < ItemCount() ? names_[static_cast<std::size_t>(index)]
                                             : std::string();
}

bool TFileListBox::Selected(int index) const {
    return index >= 0 && index < ItemCount() && SelectedRows()[static_cast<std::size_t>(index)];
}

void TFileListBox::SetSelected(int index, bool selected) {
    if (QListWidgetItem* item = List(vcl::WidgetOf(this))->item(index); item != nullptr) {
        item->setSelected(selected);
    }
}

void TFileListBox::ClearSelection() {
    List(vcl::WidgetOf(this))->clearSelection();
}

int TFileListBox::ItemIndex() const {
    return List(vcl::WidgetOf(this))->currentRow();
}

int TFileListBox::SelCount() const {
    SelectedRows();
    return selCount_;
}

const std::vector<bool>& TFileListBox::SelectedRows() const {
    if (!selectionRead_) {
        // Asking the list row by row would test each row against every selected range.
        selectedRows_.assign(static_cast<std::size_t>(ItemCount()), false);
        selCount_ = 0;
        for (const QModelIndex& index :
             List(vcl::WidgetOf(this))->selectionModel()->selectedIndexes()) {
            if (!selectedRows_[static_cast<std::size_t>(index.row())]) {
                selectedRows_[static_cast<std::size_t>(index.row())] = true;
                ++selCount_;
            }
        }
        selectionRead_ = true;
    }
    return selectedRows_;
}

void TFileListBox::Fill(const std::string& folder, std::vector<std::string> names) {
    directory_ = folder;
    vcl::RememberFolder(folder);
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(names.size()));
    for (const std::string& name : names) {
        texts.push_back(vcl::ToQString(name));
    }
    QListWidget* list = List(vcl::WidgetOf(this));
    list->clear();
    names_ = std::move(names);
    list->addItems(texts);  // all rows in one insertion
}
