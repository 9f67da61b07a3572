// SPDX-License-Identifier: MIT
// Reading a small picture through Qt's image reader, as any Qt program does: a 64 × 48 MOE
// file through the built plugin against the same picture as a BMP file through Qt's own
// reader, both from /dev/shm; the time of one read, best of several rounds taken in turn.
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "convert/ConvertFile.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

constexpr int kReads = 2000;
constexpr int kRounds = 7;

// Microseconds a read of `file`, over kReads reads.
double ReadTime(const QString& file) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kReads; ++i) {
        QImageReader reader(file);
        if (reader.read().isNull()) {
            std::fprintf(stderr, "plugin_bench: %s: %s\n", qPrintable(file),
                         qPrintable(reader.errorString()));
            std::exit(1);
        }
    }
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    return took.count() / kReads;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::addLibraryPath(QStringLiteral(PLUGINS_FOLDER));
    QCoreApplication application(argc, argv);
    setenv("TMPDIR", "/dev/shm", 1);  // the files in memory: the readers, not the disk, are timed
    const moetest::TempDir dir;
    std::mt19937 random(64);
    const moetest::Picture picture = moetest::MakePicture(64, 48, moetest::Texture::Mixed, random);
    moetest::WriteBytes(dir / "p.moe", moetest::EncodeMoe(picture));
    if (!ConvertFile(dir / "p.moe", dir / "p.bmp").Ok()) {
        std::fprintf(stderr, "plugin_bench: cannot make the BMP file\n");
        return 1;
    }
    const QString moe = QString::fromStdString((dir / "p.moe").string());
    const QString bmp = QString::fromStdString((dir / "p.bmp").string());
    if (QImage(moe) != QImage(bmp)) {
        std::fprintf(stderr, "plugin_bench: the two files do not read as the same picture\n");
        return 1;
    }
    double bestMoe = 1e300, bestBmp = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        bestMoe = std::min(bestMoe, ReadTime(moe));
        bestBmp = std::min(bestBmp, ReadTime(bmp));
    }
    std::printf("64 x 48 through QImageReader, best of %d rounds of %d reads:\n", kRounds, kReads);
    std::printf("  MOE (plugin)      %8.2f us a read\n", bestMoe);
    std::printf("  BMP (Qt's reader) %8.2f us a read\n", bestBmp);
    std::printf("  MOE / BMP         %8.2f (target <= 1.0: %s)\n", bestMoe / bestBmp,
                bestMoe <= bestBmp ? "met" : "missed");
    return 0;
}
