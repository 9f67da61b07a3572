// SPDX-License-Identifier: MIT
#include "vcl/Form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "vcl/Application.h"
#include "vcl/Control.h"
#include "vcl/internal/Accessibility.h"
#include "vcl/internal/Dispatch.h"
#include "vcl/internal/InputEvents.h"
#include "vcl/internal/QtFont.h"
#include "vcl/internal/QtText.h"
#include "vcl/internal/ScreenFit.h"
#include "vcl/internal/Widgets.h"

namespace {

// The window itself: ends the application's run when it is the main form and closes.
class FormWidget : public QWidget {
  public:
    explicit FormWidget(TForm* form) : form_(form) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        if (form_->OnCloseQuery) {
            // Starts true, so a handler that leaves it alone lets the window close.
            bool canClose = true;
            vcl::Dispatch([&] { form_->OnCloseQuery(form_, canClose); });
            if (!canClose) {
                event->ignore();
                return;
            }
        }
        QWidget::closeEvent(event);
        if (event->isAccepted() && Application != nullptr && Application->MainForm() == form_) {
            QCoreApplication::quit();
        }
    }

    void dragEnterEvent(QDragEnterEvent* event) override {
        if (form_->OnDropFiles && !LocalFiles(event->mimeData()).empty()) {
            event->acceptProposedAction();
        }
    }

    void dropEvent(QDropEvent* event) override {
        const std::vector<std::string> files = LocalFiles(event->mimeData());
        if (!form_->OnDropFiles || files.empty()) {
            return;
        }
        event->acceptProposedAction();
        // After the drop has ended: the file manager waits for its answer, and the handler
        // may well show a message box.
        QMetaObject::invokeMethod(
            this,
            [this, files] {
                if (form_->OnDropFiles) {
                    vcl::Dispatch([&] { form_->OnDropFiles(form_, files); });
                }
            },
            Qt::QueuedConnection);
    }

  private:
    static std::vector<std::string> LocalFiles(const QMimeData* data) {
        std::vector<std::string> files;
        for (const QUrl& url : data->urls()) {
            // The path's bytes from their percent-encoding: a name that is not UTF-8 survives.
            if (url.isLocalFile()) {
                files.push_back(
                    QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())
                        .toStdString());
            }
        }
        return files;
    }

    TForm* form_;
};

}  // namespace

TForm::TForm(TComponent* Owner) : TComponent(Owner), widget_(new FormWidget(this)) {
    vcl::MarkAsWindow(widget_);
    widget_->setAcceptDrops(true);
    // The window's colour is the platform's button face, as the class library's forms have.
    widget_->setBackgroundRole(QPalette::Button);
    widget_->setAutoFillBackground(true);
    vcl::ReportKeys(widget_, this, OnKeyDown);
    ApplyWindowFlags();
}

TForm::~TForm() {
    // The application is told first, while the form's controls and window still exist.
    if (Application != nullptr) {
        Application->FormDestroyed(this);
    }
    // The controls' widgets are children of the window's: they go first.
    DestroyComponents();
    delete widget_;
}

std::string TForm::Caption() const {
    return vcl::ToStdString(widget_->windowTitle());
}

void TForm::SetCaption(const std::string& caption) {
    widget_->setWindowTitle(vcl::ToQString(caption));
}

int TForm::Left() const {
    return widget_->x();
}
int TForm::Top() const {
    return widget_->y();
}
void TForm::SetPosition(int left, int top) {
    widget_->move(left, top);
}

int TForm::ClientWidth() const {
    return widget_->width();
}
int TForm::ClientHeight() const {
    return widget_->height();
}

void TForm::SetClientSize(int width, int height) {
    if (borderStyle_ == bsSingle) {
        widget_->setFixedSize(width, height);
    } else {
        // A fixed size has set both limits to that size, and resize stays within the limits:
        // unless they are lifted, a window fixed at 300 by 200 would not grow to 400 by 250.
        widget_->setMinimumSize(0, 0);
        widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        widget_->resize(width, height);
    }
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    // Setting the current size again makes it fixed, or lifts its limits, under the new style.
    SetClientSize(ClientWidth(), ClientHeight());
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    borderIcons_ = icons;
    ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
    // CustomizeWindowHint turns off the default title bar hints, so the ones added here decide.
    // Icons of 3 (system menu and minimize) ask for a close and a minimize button but no maximize
    // button.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if ((borderIcons_ & biSystemMenu) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if ((borderIcons_ & biMinimize) != 0) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if ((borderIcons_ & biMaximize) != 0) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    // Changing the flags hides a shown window.
    const bool visible = widget_->isVisible();
    widget_->setWindowFlags(flags);
    if (visible) {
        widget_->show();
    }
}

TFont TForm::Font() const {
    return vcl::ToTFont(widget_->font());
}
void TForm::SetFont(const TFont& font) {
    widget_->setFont(vcl::ToQFont(font));
}

// The design's position is in the screen's logical pixels: at a high scale factor, or on a
// small screen, a window there can reach past the screen's edge, out of the user's reach. The
// frame counts where the window system already told its size.
void TForm::FitOnScreen() {
    const QScreen* screen = widget_->screen();
    if (screen == nullptr) {
        return;
    }
    const QMargins frame =
        widget_->windowHandle() != nullptr ? widget_->windowHandle()->frameMargins() : QMargins();
    const QRect outer(widget_->pos(), widget_->size().grownBy(frame));
    const QRect fitted = vcl::FitIntoArea(outer, screen->availableGeometry());
    if (fitted != outer) {
        widget_->move(fitted.topLeft());
    }
}

void TForm::Show() {
    if (!shown_) {
        FitOnScreen();
    }
    widget_->show();
    if (shown_) {
        return;
    }
    shown_ = true;
    for (TWinControl* control : TabOrdered()) {
        QWidget* w = vcl::WidgetOf(control);
        if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) != 0) {
            w->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

void TForm::Close() {
    widget_->close();
}

std::vector<TWinControl*> TForm::TabOrdered() const {
    std::vector<TWinControl*> order;
    for (TComponent* component : Owned()) {
        auto* control = dynamic_cast<TWinControl*>(component);
        if (control != nullptr && control->TabOrder() >= 0) {
            order.push_back(control);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [](auto* a, auto* b) { return a->TabOrder() < b->TabOrder(); });
    return order;
}

void TForm::UpdateTabOrder() {
    const std::vector<TWinControl*> order = TabOrdered();
    // Each call puts the second widget after the first, so the pairs have to run from the lowest
    // up: for B, D, A it links B to D, then D to A. Fewer than two controls need no call.
    for (size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(vcl::WidgetOf(order[i - 1]), vcl::WidgetOf(order[i]));
    }
}
