// SPDX-License-Identifier: MIT
#include "vcl/Image.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "vcl/Form.h"
#include "vcl/internal/Widgets.h"

namespace {

// Keeps a picture in a plain widget and paints it unscaled from the top-left corner. SetPicture
// stores a converted copy and asks for a repaint. Auto-sizing acts both there and when it is
// switched on, and it skips a null picture, so clearing leaves the control at its last size.
class ImageWidget : public QWidget {
  public:
    using QWidget::QWidget;

    QImage picture;

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!picture.isNull()) {
            QPainter(this).drawImage(0, 0, picture);
        }
    }
};

ImageWidget* Image(QWidget* widget) {
    return static_cast<ImageWidget*>(widget);
}

}  // namespace

TImage::TImage(TForm* Owner) : TControl(Owner, new ImageWidget(vcl::WidgetOf(Owner))) {}

void TImage::SetPicture(int width, int height, const std::uint8_t* pixels, std::size_t rowBytes) {
    ImageWidget* widget = Image(vcl::WidgetOf(this));
    if (width <= 0 || height <= 0) {
        widget->picture = QImage();
    } else {
        // A view of the caller's rows, then a copy the control keeps.
        widget->picture =
            QImage(pixels, width, height, static_cast<qsizetype>(rowBytes), QImage::Format_BGR888)
                .convertToFormat(QImage::Format_RGB32);
    }
    if (autoSize_ && !widget->picture.isNull()) {
        widget->resize(width, height);
    }
    // Needed even after the resize: a new picture of the same size changes no geometry, so nothing
    // else would ask for a repaint.
    widget->update();
}

void TImage::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    if (autoSize_ && !Image(vcl::WidgetOf(this))->picture.isNull()) {
        vcl::WidgetOf(this)->resize(Image(vcl::WidgetOf(this))->picture.size());
    }
}
