// SPDX-License-Identifier: MIT
#include "vcl/internal/InputEvents.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

#include "vcl/internal/Dispatch.h"

namespace {

// Turns key presses and left double-clicks on a widget into calls of a control's handlers, by way
// of event filters installed on that widget. Each filter is made a child of its widget, so Qt
// deletes the two together. A key press is first translated to a virtual key code, and the handler
// may swallow it; a double-click is reported and still travels on to the widget.
int VirtualKey(int qtKey) {
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) {
        return VK_RETURN;
    }
    if (qtKey == Qt::Key_Escape) {
        return VK_ESCAPE;
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey;  // Qt's codes for these are their ASCII codes
    }
    return 0;
}

class KeyReporter : public QObject {
  public:
    KeyReporter(QWidget* widget, TObject* sender, const TKeyEvent& handler)
        : QObject(widget), sender_(sender), handler_(handler) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !handler_) {
            return QObject::eventFilter(watched, event);
        }
        int key = VirtualKey(static_cast<QKeyEvent*>(event)->key());
        // Keys without a code here, such as Tab or F1, go on to the widget and the handler is not
        // asked.
        if (key == 0) {
            return false;
        }
        vcl::Dispatch([&] { handler_(sender_, key); });
        // True ends the event here, so the handler's change to key must be in place by now.
        return key == 0;
    }

  private:
    TObject* sender_;
    // Held by reference, so a handler set or cleared later counts from the next key press; the
    // object referred to must outlive this filter.
    const TKeyEvent& handler_;
};

class DoubleClickReporter : public QObject {
  public:
    DoubleClickReporter(QWidget* widget, std::function<void(int, int)> handler)
        : QObject(widget), handler_(std::move(handler)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                const QPoint at = mouse->position().toPoint();
                vcl::Dispatch([&] { handler_(at.x(), at.y()); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void(int, int)> handler_;
};

}  // namespace

namespace vcl {

void ReportKeys(QWidget* widget, TObject* sender, const TKeyEvent& handler) {
    widget->installEventFilter(new KeyReporter(widget, sender, handler));
}

void ReportDoubleClicks(QWidget* widget, std::function<void(int x, int y)> handler) {
    widget->installEventFilter(new DoubleClickReporter(widget, std::move(handler)));
}

}  // namespace vcl
