// SPDX-License-Identifier: MIT
#include "vcl/DriveComboBox.h"

#include <QComboBox>
#include <QMetaObject>
#include <QStyle>
#include <functional>

#include "vcl/Drives.h"
#include "vcl/Form.h"
#include "vcl/internal/Dispatch.h"
#include "vcl/internal/DriveTable.h"
#include "vcl/internal/ListItems.h"
#include "vcl/internal/QtText.h"
#include "vcl/internal/Widgets.h"

namespace {

// Reports its first showing, from the event loop once the window is up.
class DriveComboWidget : public QComboBox {
  public:
    DriveComboWidget(QWidget* parent, std::function<void()> firstShown)
        : QComboBox(parent), firstShown_(std::move(firstShown)) {}

  protected:
    // A widget can be shown many times, but the report goes out once. Queuing it lets the show
    // event finish first, and Qt drops the call if the widget is deleted before then.
    void showEvent(QShowEvent* event) override {
        QComboBox::showEvent(event);
        if (firstShown_) {
            QMetaObject::invokeMethod(this, std::move(firstShown_), Qt::QueuedConnection);
            // A moved-from std::function may still hold something, so it is emptied explicitly.
            firstShown_ = nullptr;
        }
    }

  private:
    std::function<void()> firstShown_;
};

QComboBox* Combo(QWidget* widget) {
    return static_cast<QComboBox*>(widget);
}

}  // namespace

TDriveComboBox::TDriveComboBox(TForm* Owner)
    : TWinControl(Owner, new DriveComboWidget(vcl::WidgetOf(Owner), [this] {
                      vcl::Dispatch([this] { vcl::Fire(OnChange, this); });
                  })) {
    QComboBox* combo = Combo(vcl::WidgetOf(this));
    const QIcon icon = combo->style()->standardIcon(QStyle::SP_DriveHDIcon);
    const std::string start = vcl::DriveOf(vcl::StartFolder());
    for (const TDrive& drive : vcl::Drives()) {
        // The root's bytes go in as item data beside the readable text, such as "/media/usb
        // [STICK]", so Drive need not parse the text.
        combo->addItem(icon, vcl::ToQString(drive.Root + " [" + drive.Label + "]"),
                       QByteArray::fromStdString(drive.Root));
        if (drive.Root == start) {
            combo->setCurrentIndex(combo->count() - 1);
        }
    }
    // `activated` comes only from the user, also when the same entry is picked again;
    // setCurrentIndex does not raise it, which keeps SetDrive silent.
    QObject::connect(combo, &QComboBox::activated, combo,
                     [this] { vcl::Dispatch([this] { vcl::Fire(OnChange, this); }); });
}

void TDriveComboBox::SetDrive(const std::string& root) {
    QComboBox* combo = Combo(vcl::WidgetOf(this));
    // The root must match a listed one byte for byte; otherwise findData gives -1 and the
    // selection stays.
    const int index = combo->findData(QByteArray::fromStdString(root), vcl::kBytesRole);
    if (index >= 0) {
        combo->setCurrentIndex(index);
    }
}

std::string TDriveComboBox::Drive() const {
    // With nothing listed the data is an invalid QVariant, which converts to "".
    return Combo(vcl::WidgetOf(this))->currentData(vcl::kBytesRole).toByteArray().toStdString();
}
