// SPDX-License-Identifier: MIT
#include "vcl/FileListBox.h"

#include <QListView>

#include "vcl/Drives.h"
#include "vcl/Exception.h"
#include "vcl/Form.h"
#include "vcl/internal/Dispatch.h"
#include "vcl/internal/DriveTable.h"
#include "vcl/internal/Folders.h"
#include "vcl/internal/InputEvents.h"
#include "vcl/internal/ListItems.h"
#include "vcl/internal/NameModel.h"
#include "vcl/internal/Widgets.h"

namespace {
QListView* List(QWidget* widget) {
    return static_cast<QListView*>(widget);
}
}  // namespace

TFileListBox::TFileListBox(TForm* Owner, const std::string& mask)
    : TWinControl(Owner, new QListView(vcl::WidgetOf(Owner))),
      mask_(mask),
      delegate_(new vcl::ItemDelegate(vcl::WidgetOf(this))),
      names_(new vcl::NameModel(vcl::WidgetOf(this))),
      watch_(std::make_unique<QObject>()) {
    QListView* list = List(vcl::WidgetOf(this));
    list->setModel(names_);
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
    QObject::connect(names_, &QAbstractItemModel::modelReset, watch, forget);
    vcl::ReportKeys(list, this, OnKeyDown);
    vcl::ReportDoubleClicks(list->viewport(), [this, list](int x, int y) {
        if (const QModelIndex index = list->indexAt(QPoint(x, y)); index.isValid()) {
            list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            vcl::Fire(OnDblClick, this);
        }
    });
    // The start folder's files are shared with its reading, not copied.
    if (const auto start = vcl::StartListing(); start != nullptr) {
        Fill(vcl::StartFolder(),
             std::shared_ptr<const std::vector<std::string>>(start, &start->files),
             vcl::Matching(start->files, mask_));
    } else {
        Fill(vcl::StartFolder(), std::make_shared<const std::vector<std::string>>());
    }
}

// Defined here, where QObject is a complete type, as destroying watch_ needs; the header only
// declares it.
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
    Fill(target, std::make_shared<const std::vector<std::string>>(std::move(*names)));
}

void TFileListBox::SetDrive(const std::string& root) {
    const std::string drive = vcl::NormalFolder(root);
    // With the list in "/media/usb/a" on drive "/media/usb", setting "/media/usb" stops here,
    // while setting "/" goes on to the folder remembered for "/".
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
    return names_->Count();
}

std::string TFileListBox::Item(int index) const {
    return index >= 0 && index < ItemCount() ? names_->Name(index) : std::string();
}

bool TFileListBox::Selected(int index) const {
    return index >= 0 && index < ItemCount() && SelectedRows()[static_cast<std::size_t>(index)];
}

// As a list widget's item selects itself: in a single-selection list, the one selected.
void TFileListBox::SetSelected(int index, bool selected) {
    if (index < 0 || index >= ItemCount()) {
        return;
    }
    QListView* list = List(vcl::WidgetOf(this));
    const QItemSelectionModel::SelectionFlags select =
        list->selectionMode() == QAbstractItemView::SingleSelection
            ? QItemSelectionModel::ClearAndSelect
            : QItemSelectionModel::Select;
    list->selectionModel()->select(names_->index(index),
                                   selected ? select : QItemSelectionModel::Deselect);
}

void TFileListBox::ClearSelection() {
    List(vcl::WidgetOf(this))->clearSelection();
}

int TFileListBox::ItemIndex() const {
    return List(vcl::WidgetOf(this))->currentIndex().row();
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
            // With five rows, of which 1 and 3 are selected, the cache becomes false, true, false,
            // true, false and selCount_ 2. The test keeps a row from being counted twice.
            if (!selectedRows_[static_cast<std::size_t>(index.row())]) {
                selectedRows_[static_cast<std::size_t>(index.row())] = true;
                ++selCount_;
            }
        }
        selectionRead_ = true;
    }
    return selectedRows_;
}

void TFileListBox::Fill(const std::string& folder,
                        std::shared_ptr<const std::vector<std::string>> names,
                        std::optional<std::vector<std::uint32_t>> rows) {
    directory_ = folder;
    vcl::RememberFolder(folder);
    names_->SetNames(std::move(names), std::move(rows));
}
