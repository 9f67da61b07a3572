// moe-thumbnailer: a PNG thumbnail of one MOE file, for file managers that follow the
// freedesktop thumbnailer convention (share/thumbnailers/moe.thumbnailer names it).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QuotedName.h"
#include "convert/MoePicture.h"
#include "convert/StandardDescriptors.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "Usage: moe-thumbnailer -s SIZE INPUT OUTPUT\n"
    "Writes a PNG picture of the MOE file INPUT (a path or a file:// URI) to OUTPUT, no\n"
    "larger than SIZE pixels on its longer side; a smaller picture keeps its size.\n";

// The temporary file while it exists, for the signal handler to remove.
char g_temporary[4096] = {};

extern "C" void RemoveTemporaryAndDie(int signal) {
    if (g_temporary[0] != '\0') {
        ::unlink(g_temporary);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

int Fail(const std::string& name, const std::string& reason) {
    std::fprintf(stderr, "moe-thumbnailer: %s: %s\n", QuotedName(name).c_str(), reason.c_str());
    return kFailed;
}

int Misuse(const char* problem) {
    std::fprintf(stderr, "moe-thumbnailer: %s\n%s", problem, kUsage);
    return kUsageError;
}

// A file:// URI (as %u gives it) becomes its path; anything else is taken as a path.
bool ToPath(const char* argument, std::string& path) {
    if (std::strncmp(argument, "file:", 5) != 0) {
        path = argument;
        return true;
    }
    const QUrl url = QUrl::fromEncoded(QByteArray(argument), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile() ||
        !(url.host().isEmpty() || url.host() == QLatin1String("localhost"))) {
        return false;
    }
    path = QFile::encodeName(url.toLocalFile()).toStdString();
    return true;
}

// The picture scaled to fit `limit` on its longer side, never enlarged, at least 1 pixel
// each way.
QImage Thumbnail(const MoePicture& picture, int limit) {
    const QImage whole(picture.canvas->data(), static_cast<int>(picture.width),
                       static_cast<int>(picture.height), static_cast<qsizetype>(kCanvasRowBytes),
                       QImage::Format_BGR888);
    const int width = whole.width(), height = whole.height();
    const int longer = std::max(width, height);
    if (longer <= limit) {
        return whole.convertToFormat(QImage::Format_RGB888);
    }
    const auto fit = [&](int side) {
        return std::max(
            1, static_cast<int>((static_cast<long long>(side) * limit + longer / 2) / longer));
    };
    return whole.scaled(fit(width), fit(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

// Writes all of `bytes`; false with errno set when the disk refuses them.
bool WriteAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t done = ::write(fd, data, left);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += done;
        left -= static_cast<std::size_t>(done);
    }
    return true;
}

// An empty file at `output` was made by the caller to receive the thumbnail (tumbler makes
// one and reads it back through the descriptor it keeps, so it must be filled, not replaced);
// a failure leaves it empty.
int FillEmptyFile(const QByteArray& png, const std::string& output) {
    const int fd = ::open(output.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return Fail(output, std::strerror(errno));
    }
    int error = WriteAll(fd, png) ? 0 : errno;
    if (error != 0 && ::ftruncate(fd, 0) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error == 0 ? kSuccess : Fail(output, std::strerror(error));
}

// Anywhere else, the PNG file is written next to `output` and then put in its place: a
// failure leaves nothing behind and a file there unchanged.
int ReplaceFile(const QByteArray& png, const std::string& output) {
    const std::string::size_type slash = output.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : output.substr(0, slash + 1);
    const std::string pattern = folder + ".moe-thumbnailer-XXXXXX";
    if (pattern.size() >= sizeof g_temporary) {
        return Fail(output, std::strerror(ENAMETOOLONG));
    }
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    std::memcpy(g_temporary, pattern.c_str(), pattern.size() + 1);
    const int fd = ::mkostemp(g_temporary, O_CLOEXEC);
    const int openError = errno;
    if (fd < 0) {
        g_temporary[0] = '\0';
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (fd < 0) {
        return Fail(output, std::strerror(openError));
    }

    // Any new file gets 0666 less the umask; mkostemp made this one 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    int error = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    if (error == 0 && !WriteAll(fd, png)) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(g_temporary, output.c_str()) != 0) {
        error = errno;
    }
    sigprocmask(SIG_BLOCK, &all, &before);
    if (error != 0) {
        ::unlink(g_temporary);
    }
    g_temporary[0] = '\0';
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return error == 0 ? kSuccess : Fail(output, std::strerror(error));
}

// The PNG file is made in memory first, so a picture that cannot be made touches no file.
int WritePng(const QImage& image, const std::string& output) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(image)) {
        return Fail(output, Describe({ConvertStatus::OutOfMemory}));
    }
    struct stat info {};
    if (::lstat(output.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
        return FillEmptyFile(png, output);
    }
    return ReplaceFile(png, output);
}

}  // namespace

int main(int argc, char** argv) {
    if (!EnsureStandardDescriptors()) {
        return kFailed;
    }
    // PNG is built into Qt Gui: scanning the plugin folders would cost more than the work.
    QCoreApplication::setLibraryPaths({});
    ::signal(SIGPIPE, SIG_IGN);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
        ::signal(s, RemoveTemporaryAndDie);
    }

    int limit = 0;
    int option;
    while ((option = ::getopt(argc, argv, "s:")) != -1) {
        if (option != 's') {
            return Misuse("unknown option");
        }
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(optarg, &end, 10);
        if (errno != 0 || end == optarg || *end != '\0' || value < 1 || value > 4096) {
            return Misuse("SIZE must be a number of pixels from 1 to 4096");
        }
        limit = static_cast<int>(value);
    }
    if (limit == 0) {
        return Misuse("-s SIZE is missing");
    }
    if (argc - optind != 2) {
        return Misuse("needs an INPUT and an OUTPUT");
    }
    std::string input;
    if (!ToPath(argv[optind], input)) {
        return Fail(argv[optind], "not a local file URI");
    }
    const std::string output = argv[optind + 1];

    MoePicture picture;
    const ConvertResult result = ReadPicture(input, picture);
    if (!result.Written()) {
        return Fail(input, Describe(result));
    }
    const QImage thumbnail = Thumbnail(picture, limit);
    if (thumbnail.isNull()) {
        return Fail(input, Describe({ConvertStatus::OutOfMemory}));
    }
    return WritePng(thumbnail, output);
}
