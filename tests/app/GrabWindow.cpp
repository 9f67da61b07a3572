// SPDX-License-Identifier: MIT
// Saves a picture of one window of the X server, taken from outside the program that shows
// it, once the window shows what the caller waits for.
// Usage: grab_window WINDOW-ID OUTPUT.png [--area X,Y,W,H [--whole]]
//                    [--like REF.png | --unlike REF.png]
// Without --like or --unlike it waits until the window is painted and stays the same between
// two looks; with --like until the picture (or the area) equals REF, with --unlike until it
// differs from it. --area looks at that part of the window only and saves it, or with --whole
// saves the whole window. Gives up after 60 s: a loaded machine can take tens of seconds to paint.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// A picture that is all one colour has not been painted yet.
bool Painted(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(0, 0)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: grab_window WINDOW-ID OUTPUT.png [--area X,Y,W,H] "
                     "[--like REF.png | --unlike REF.png]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    const WId window = std::stoul(argv[1], nullptr, 0);
    std::optional<QRect> area;
    std::optional<QImage> reference;
    bool like = false;
    bool whole = false;
    for (int i = 3; i < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--whole") {
            whole = true;
            --i;
            continue;
        }
        if (i + 1 >= argc) {
            return 2;
        }
        if (option == "--area") {
            int x = 0, y = 0, w = 0, h = 0;
            if (std::sscanf(argv[i + 1], "%d,%d,%d,%d", &x, &y, &w, &h) != 4) {
                return 2;
            }
            area = QRect(x, y, w, h);
        } else if (option == "--like" || option == "--unlike") {
            like = option == "--like";
            reference =
                QImage(QString::fromLocal8Bit(argv[i + 1])).convertToFormat(QImage::Format_RGB32);
            if (reference->isNull()) {
                std::fprintf(stderr, "grab_window: cannot read %s\n", argv[i + 1]);
                return 2;
            }
        } else {
            return 2;
        }
    }
    const auto grab = [&] {
        return QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(
            QImage::Format_RGB32);
    };
    const auto part = [&](const QImage& image) { return area ? image.copy(*area) : image; };
    QElapsedTimer clock;
    clock.start();
    QImage last = part(grab());
    for (;;) {
        QThread::msleep(40);
        const QImage picture = grab();
        const QImage now = part(picture);
        const bool ready =
            reference ? (now == *reference) == like : !now.isNull() && now == last && Painted(now);
        if (ready) {
            if (!(whole ? picture : now).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
                std::fprintf(stderr, "grab_window: cannot save %s\n", argv[2]);
                return 1;
            }
            return 0;
        }
        if (clock.elapsed() > 60000) {
            now.save(QString::fromLocal8Bit(argv[2]), "PNG");  // what it showed instead
            std::fprintf(stderr, "grab_window: window %s never showed what was waited for\n",
                         argv[1]);
            return 1;
        }
        last = now;
    }
}
