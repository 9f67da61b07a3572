// Saves a picture of one window of the X server, taken from outside the program that shows
// it. Usage: grab_window WINDOW-ID OUTPUT.png [--when-told]
// With --when-told it connects first and grabs once a line arrives on its standard input, so
// a picture can be taken within milliseconds of an action.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const bool whenTold = argc == 4 && std::string(argv[3]) == "--when-told";
    if (argc != 3 && !whenTold) {
        std::fprintf(stderr, "usage: grab_window WINDOW-ID OUTPUT.png [--when-told]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    const WId window = std::stoul(argv[1], nullptr, 0);
    if (whenTold) {
        char line[16];
        if (std::fgets(line, sizeof line, stdin) == nullptr) {
            return 1;
        }
    }
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "grab_window: cannot grab window %s into %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
