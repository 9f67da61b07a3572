// SPDX-License-Identifier: MIT
// A Qt program, built for each major version, that reads one picture the way any program
// does, through the installed image plugins, under an address-space limit.
// Usage: read_image LIMIT_MIB FILE OUT.bmp
// Saves what it read as OUT.bmp and prints its size; exit status 1 when Qt gave no picture
// (its reason on standard error), 2 for misuse.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: read_image LIMIT_MIB FILE OUT.bmp\n");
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
    if (!image.save(QString::fromLocal8Bit(argv[3]), "BMP")) {
        std::fprintf(stderr, "read_image: cannot save %s\n", argv[3]);
        return 1;
    }
    std::printf("%dx%d\n", image.width(), image.height());
    return 0;
}
