// SPDX-License-Identifier: MIT
#include "vcl/Button.h"

#include <QKeyEvent>
#include <QPushButton>

#include "vcl/Form.h"
#include "vcl/internal/Dispatch.h"
#include "vcl/internal/QtText.h"
#include "vcl/internal/Widgets.h"

namespace {

// Qt's button answers Enter only inside dialogs; this one answers it everywhere.
class ButtonWidget : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Enter on the keypad arrives with KeypadModifier set, so that bit is masked out before
        // the test. Enter with Ctrl, Shift or Alt goes on to Qt's own handling.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Emits the same clicked signal as the mouse, so OnClick needs no second path.
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

}  // namespace

TButton::TButton(TForm* Owner) : TWinControl(Owner, new ButtonWidget(vcl::WidgetOf(Owner))) {
    auto* button = static_cast<QPushButton*>(vcl::WidgetOf(this));
    button->setAutoDefault(false);
    // OnClick is looked up at each click, so a handler assigned after construction is the one that
    // runs. With the button as context, the connection ends when the widget is destroyed.
    QObject::connect(button, &QPushButton::clicked, button,
                     [this] { vcl::Dispatch([this] { vcl::Fire(OnClick, this); }); });
}

std::string TButton::Caption() const {
    return vcl::ToStdString(static_cast<QPushButton*>(vcl::WidgetOf(this))->text());
}

void TButton::SetCaption(const std::string& caption) {
    static_cast<QPushButton*>(vcl::WidgetOf(this))->setText(vcl::ToQString(caption));
}
