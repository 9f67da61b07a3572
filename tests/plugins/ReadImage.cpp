// SPDX-License-Identifier: MIT
// A Qt program, built for each major version, that reads one picture the way any program
// does, through the installed image plugins, under an address-space limit, and writes it.
// Usage: read_image LIMIT_MIB FILE OUT [FORMAT]
// Saves what it read as OUT in FORMAT (default BMP) and prints its size; exit status 1 when
// Qt gave no picture or could not write it (its reason on standard error), 2 for misuse.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: read_image LIMIT_MIB FILE OUT [FORMAT]\n");
        return 2;
    }
    const rlim_t limit = std::strtoull(argv[1], nullptr, 10) << 20;
    const rlimit bound{limit, limit};
    if (::setrlimit(RLIMIT_AS, &bound) != 0) {
        std::perror("read_image: setrlimit");
        return 2;
    }
    QCoreApplication application(argc, argv);
    QImageReader reader(QString::fromLocal8Bit(argv[2]));
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "read_image: %s\n", qPrintable(reader.errorString()));
        return 1;
    }
    QImageWriter writer(QString::fromLocal8Bit(argv[3]), argc == 5 ? argv[4] : "BMP");
    if (!writer.write(image)) {
        std::fprintf(stderr, "read_image: %s: %s\n", argv[3], qPrintable(writer.errorString()));
        return 1;
    }
    std::printf("%dx%d\n", image.width(), image.height());
    return 0;
}
