// SPDX-License-Identifier: MIT
#include "vcl/DirectoryListBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyle>
#include <filesystem>
#include <functional>

#include "vcl/Drives.h"
#include "vcl/Exception.h"
#include "vcl/Form.h"
#include "vcl/internal/Dispatch.h"
#include "vcl/internal/DriveTable.h"
#include "vcl/internal/Folders.h"
#include "vcl/internal/ListItems.h"
#include "vcl/internal/QtText.h"
#include "vcl/internal/Widgets.h"

namespace fs = std::filesystem;

namespace {

// A list that reports the item the user asks to enter: by double-click or Enter.
class FolderListWidget : public QListWidget {
  public:
    FolderListWidget(QWidget* parent, std::function<void(QListWidgetItem*)> enter)
        : QListWidget(parent), enter_(std::move(enter)) {}

  protected:
    // The base class handles the click first. Entering comes last because it may refill the list
    // and delete `item`, so nothing may touch the item afterwards.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QListWidget::mouseDoubleClickEvent(event);
        if (QListWidgetItem* item = itemAt(event->position().toPoint());
            item != nullptr && event->button() == Qt::LeftButton) {
            enter_(item);
        }
    }

    // Enter on the main keys and on the keypad both count. With no current item the key goes to
    // the base class like any other; after entering, the event stops here.
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            currentItem() != nullptr) {
            enter_(currentItem());
            return;
        }
        QListWidget::keyPressEvent(event);
    }

  private:
    std::function<void(QListWidgetItem*)> enter_;
};

QListWidget* List(QWidget* widget) {
    return static_cast<QListWidget*>(widget);
}

// The folders from the root of `folder`'s drive (from "/" when no drive holds it) down to
// `folder` itself, as full paths.
std::vector<std::string> PathFromRoot(const std::string& folder) {
    const std::string root = vcl::DriveOf(folder);
    std::vector<std::string> path = {root.empty() ? std::string("/") : root};
    for (const fs::path& part : fs::path(folder.substr(path[0].size()))) {
        if (!part.empty() && part != "/") {
            path.push_back((fs::path(path.back()) / part).string());
        }
    }
    return path;
}

}  // namespace

TDirectoryListBox::TDirectoryListBox(TForm* Owner)
    : TWinControl(Owner, new FolderListWidget(vcl::WidgetOf(Owner),
                                              [this](QListWidgetItem* item) {
                                                  // The path is copied out of the item before
                                                  // entering, because Fill clears the list and the
                                                  // item with it.
                                                  const std::string folder = vcl::ItemBytes(item);
                                                  vcl::Dispatch([&] { Enter(folder); });
                                              })),
      delegate_(new vcl::ItemDelegate(vcl::WidgetOf(this))) {
    QListWidget* list = List(vcl::WidgetOf(this));
    list->setItemDelegate(delegate_);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setIconSize(QSize(16, 16));
    const auto start = vcl::StartListing();
    // Filling directly, not through Enter, means that OnChange does not fire during construction.
    // Without a start listing, only the path down to the start folder is shown.
    Fill(vcl::StartFolder(), start != nullptr ? start->subFolders : std::vector<std::string>{});
}

TDirectoryListBox::~TDirectoryListBox() = default;

std::string TDirectoryListBox::Drive() const {
    return vcl::DriveOf(directory_);
}

// Returning to a drive goes back to the folder last entered there: after "/media/usb/a", a move to
// "/" and back to "/media/usb" enters "/media/usb/a" again. An unreadable folder raises from Enter
// and the list stays where it was.
void TDirectoryListBox::SetDrive(const std::string& root) {
    const std::string drive = vcl::NormalFolder(root);
    if (drive == Drive()) {
        return;
    }
    Enter(vcl::CurrentFolderOf(drive));
}

int TDirectoryListBox::ItemHeight() const {
    return delegate_->ItemHeight();
}

void TDirectoryListBox::SetItemHeight(int height) {
    delegate_->SetItemHeight(height);
    // The view does not notice a changed size in its delegate, so the rows are laid out again
    // here.
    List(vcl::WidgetOf(this))->doItemsLayout();
}

// Reading comes before any change, so a failure leaves the list and the current folder as they
// were. Entering the current folder again still refreshes its sub-folders, but without OnChange.
void TDirectoryListBox::Enter(const std::string& folder) {
    const std::string target = vcl::NormalFolder(folder);
    const auto subFolders = vcl::ReadSubFolders(target);
    if (!subFolders) {
        throw Exception(vcl::CannotEnter(target));
    }
    // Compared before Fill, which overwrites `directory_`.
    const bool changed = target != directory_;
    Fill(target, *subFolders);
    if (changed) {
        vcl::Fire(OnChange, this);
    }
}

void TDirectoryListBox::Fill(const std::string& folder,
                             const std::vector<std::string>& subFolders) {
    directory_ = folder;
    // Lets CurrentFolderOf bring a picker back here when its drive is chosen again.
    vcl::RememberFolder(folder);
    QListWidget* list = List(vcl::WidgetOf(this));
    list->clear();
    const QStyle* style = list->style();
    const std::vector<std::string> path = PathFromRoot(folder);
    QListWidgetItem* current = nullptr;
    for (size_t level = 0; level < path.size(); ++level) {
        // The root shows its whole path, since its last part alone would be empty for "/" and just
        // "usb" for "/media/usb".
        const std::string name = level == 0 ? path[0] : fs::path(path[level]).filename().string();
        current = vcl::MakeItem(list, path[level], vcl::ToQString(name));
        current->setIcon(style->standardIcon(QStyle::SP_DirOpenIcon));
        current->setData(vcl::kIndentRole, static_cast<int>(level));
    }
    for (const std::string& name : subFolders) {
        QListWidgetItem* item =
            vcl::MakeItem(list, (fs::path(folder) / name).string(), vcl::ToQString(name));
        item->setIcon(style->standardIcon(QStyle::SP_DirClosedIcon));
        // One step deeper than the current folder: for "/media/usb/a" the path takes levels 0 and
        // 1, and the sub-folders get 2.
        item->setData(vcl::kIndentRole, static_cast<int>(path.size()));
    }
    // `current` is the last path row, the folder itself, and is not null because the path has at
    // least its root.
    list->setCurrentItem(current);
}
