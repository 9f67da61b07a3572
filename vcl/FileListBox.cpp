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

TFileListBox::TFileListBox(TForm* Owner)
    : TWinControl(Owner, new QListWidget(vcl::WidgetOf(Owner))),
      delegate_(new vcl::ItemDelegate(vcl::WidgetOf(this))) {
    QListWidget* list = List(vcl::WidgetOf(this));
    list->setItemDelegate(delegate_);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vcl::ReportKeys(list, this, OnKeyDown);
    vcl::ReportDoubleClicks(list->viewport(), [this, list](int x, int y) {
        if (QListWidgetItem* item = list->itemAt(x, y); item != nullptr) {
            list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
            vcl::Fire(OnDblClick, this);
        }
    });
    const std::string& start = vcl::StartFolder();
    Show(start, vcl::ReadFiles(start, mask_).value_or(std::vector<std::string>{}));
}

TFileListBox::~TFileListBox() = default;

void TFileListBox::SetDirectory(const std::string& folder) {
    const std::string target = vcl::NormalFolder(folder);
    if (target == directory_) {
        return;
    }
    const auto names = vcl::ReadFiles(target, mask_);
    if (!names) {
        throw Exception(vcl::CannotEnter(target));
    }
    Show(target, *names);
}

void TFileListBox::SetDrive(const std::string& root) {
    const std::string drive = vcl::NormalFolder(root);
    if (drive == vcl::DriveOf(directory_)) {
        return;
    }
    SetDirectory(vcl::CurrentFolderOf(drive));
}

void TFileListBox::SetMask(const std::string& mask) {
    mask_ = mask;
    Show(directory_, vcl::ReadFiles(directory_, mask_).value_or(std::vector<std::string>{}));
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
    const QListWidgetItem* item = List(vcl::WidgetOf(this))->item(index);
    return item != nullptr ? vcl::ItemBytes(item) : std::string();
}

bool TFileListBox::Selected(int index) const {
    const QListWidgetItem* item = List(vcl::WidgetOf(this))->item(index);
    return item != nullptr && item->isSelected();
}

void TFileListBox::SetSelected(int index, bool selected) {
    if (QListWidgetItem* item = List(vcl::WidgetOf(this))->item(index); item != nullptr) {
        item->setSelected(selected);
    }
}

int TFileListBox::ItemIndex() const {
    return List(vcl::WidgetOf(this))->currentRow();
}

int TFileListBox::SelCount() const {
    return static_cast<int>(List(vcl::WidgetOf(this))->selectedItems().size());
}

void TFileListBox::Show(const std::string& folder, const std::vector<std::string>& names) {
    directory_ = folder;
    vcl::RememberFolder(folder);
    QListWidget* list = List(vcl::WidgetOf(this));
    list->clear();
    for (const std::string& name : names) {
        vcl::MakeItem(list, name, vcl::ToQString(name));
    }
}
