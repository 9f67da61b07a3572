#include "vcl/Label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

#include "vcl/Form.h"
#include "vcl/internal/QtText.h"
#include "vcl/internal/Widgets.h"

namespace {

// Sizes itself again when its font changes, as an auto-sized label must.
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
    const QFontMetrics metrics(label->font());
    label->resize(metrics.horizontalAdvance(label->text()), metrics.height());
}
