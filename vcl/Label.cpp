// SPDX-License-Identifier: MIT
#include "vcl/Label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include "vcl/Form.h"
#include "vcl/internal/QtText.h"
#include "vcl/internal/TextLine.h"
#include "vcl/internal/Widgets.h"

namespace {

// Sizes itself again when its font changes, as an auto-sized label must, and draws its line
// of text at the layer's place for it (vcl/internal/TextLine.h), cut off at its edges.
class LabelWidget : public QLabel {
  public:
    LabelWidget(QWidget* parent, std::function<void()> fontChanged)
        : QLabel(parent), fontChanged_(std::move(fontChanged)) {}

  protected:
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            fontChanged_();
        }
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const vcl::TextLine line = vcl::LineOf(font());
        painter.setFont(line.font);
        // The style puts the top of the font's own line at the box's top.
        QRect box = contentsRect();
        box.setTop(box.top() + line.baseline - QFontMetrics(line.font).ascent());
        style()->drawItemText(&painter, box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                              palette(), isEnabled(), text(), foregroundRole());
    }

  private:
    std::function<void()> fontChanged_;
};

}  // namespace

TLabel::TLabel(TForm* Owner)
    : TControl(Owner, new LabelWidget(vcl::WidgetOf(Owner), [this] { FitText(); })) {
    auto* label = static_cast<QLabel*>(vcl::WidgetOf(this));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

std::string TLabel::Caption() const {
    return vcl::ToStdString(static_cast<QLabel*>(vcl::WidgetOf(this))->text());
}

void TLabel::SetCaption(const std::string& caption) {
    static_cast<QLabel*>(vcl::WidgetOf(this))->setText(vcl::ToQString(caption));
    FitText();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    FitText();
}

void TLabel::FitText() {
    if (!autoSize_) {
        return;
    }
    auto* label = static_cast<QLabel*>(vcl::WidgetOf(this));
    const vcl::TextLine line = vcl::LineOf(label->font());
    label->resize(QFontMetrics(line.font).horizontalAdvance(label->text()), line.height);
}
