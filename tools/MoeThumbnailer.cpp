// SPDX-License-Identifier: MIT
// moe-thumbnailer: a PNG thumbnail of one MOE file, for file managers that follow the
// freedesktop thumbnailer convention (share/thumbnailers/moe.thumbnailer names it).
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "QuotedName.h"
#include "convert/MoePicture.h"
#include "convert/PngEncoder.h"
#include "convert/ReplaceFile.h"
#include "convert/platform/StandardDescriptors.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "Usage: moe-thumbnailer -s SIZE INPUT OUTPUT\n"
    "Writes a PNG picture of the MOE file INPUT (a path or a file: URI) to OUTPUT, no\n"
    "larger than SIZE pixels on its longer side; a smaller picture keeps its size.\n"
    "URIs of other schemes are refused; a relative path that begins like one (\"a:b.moe\")\n"
    "is written \"./a:b.moe\".\n";

int Fail(const std::string& name, const std::string& reason) {
    std::fprintf(stderr, "moe-thumbnailer: %s: %s\n", QuotedName(name).c_str(), reason.c_str());
    return kFailed;
}

int Misuse(const char* problem) {
    std::fprintf(stderr, "moe-thumbnailer: %s\n%s", problem, kUsage);
    return kUsageError;
}

// Whether `argument` begins with a URI scheme and its colon ("file:", "sftp:", ...).
bool HasScheme(const std::string& argument) {
    const std::string::size_type colon = argument.find(':');
    if (colon == std::string::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(argument[0]))) {
        return false;
    }
    return std::all_of(
        argument.begin(), argument.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        });
}

// A file: URI (as %u gives it) becomes its path: "file:", then "//" with an empty host or
// "localhost" or no authority at all, then the path with its %XX escapes undone. Anything
// without a scheme is a path; a URI of another scheme names no local file.
bool ToPath(const std::string& argument, std::string& path) {
    if (!HasScheme(argument)) {
        path = argument;
        return true;
    }
    if (strncasecmp(argument.c_str(), "file:", 5) != 0) {
        return false;
    }
    std::string rest = argument.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        rest.erase(0, 2);
        const std::string::size_type slash = rest.find('/');
        const std::string host = rest.substr(0, slash);
        if (slash == std::string::npos || !(host.empty() || host == "localhost")) {
            return false;
        }
        rest.erase(0, slash);
    }
    if (rest.empty() || rest[0] != '/' || rest.find_first_of("?#") != std::string::npos) {
        return false;
    }
    path.clear();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        const auto hex = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        const int high = i + 2 < rest.size() ? hex(rest[i + 1]) : -1;
        const int low = i + 2 < rest.size() ? hex(rest[i + 2]) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return false;
        }
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// The thumbnail's size: the longer side fitted to `limit`, the shorter one in proportion
// (rounded, at least 1), never larger than the picture.
std::pair<int, int> FitSize(int width, int height, int limit) {
    const int longer = std::max(width, height);
    if (longer <= limit) {
        return {width, height};
    }
    const auto fit = [&](int side) {
        return std::max(
            1, static_cast<int>((static_cast<long long>(side) * limit + longer / 2) / longer));
    };
    return {fit(width), fit(height)};
}

// Which source pixels each of `to` target pixels covers along one axis of `from` pixels,
// and by how much: each target pixel is the average of the area it covers.
struct Cover {
    int first;
    std::vector<float> weights;  // for source pixels first, first + 1, ...
};

std::vector<Cover> Covers(int from, int to) {
    std::vector<Cover> covers(static_cast<std::size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int t = 0; t < to; ++t) {
        const double begin = t * step, end = (t + 1) * step;
        Cover& cover = covers[static_cast<std::size_t>(t)];
        cover.first = static_cast<int>(begin);
        for (int s = cover.first; s < from && s < end; ++s) {
            const double part = std::min<double>(s + 1, end) - std::max<double>(s, begin);
            cover.weights.push_back(static_cast<float>(part / step));
        }
    }
    return covers;
}

// Averages the picture down to `width` × `height` in place: afterwards the canvas's top-left
// `width` × `height` pixels hold the thumbnail (blue, green, red, as before).
void ScaleDown(MoePicture& picture, int width, int height) {
    const int fromWidth = static_cast<int>(picture.width);
    const int fromHeight = static_cast<int>(picture.height);
    if (width == fromWidth && height == fromHeight) {
        return;
    }
    const std::vector<Cover> across = Covers(fromWidth, width), down = Covers(fromHeight, height);
    // Each source row averaged across first; the canvas is then free for the result.
    const std::size_t rowFloats = static_cast<std::size_t>(width) * 3;
    std::vector<float> rows(static_cast<std::size_t>(fromHeight) * rowFloats);
    for (int y = 0; y < fromHeight; ++y) {
        const std::uint8_t* from = picture.Row(static_cast<std::uint32_t>(y));
        float* to = &rows[static_cast<std::size_t>(y) * rowFloats];
        for (int x = 0; x < width; ++x) {
            const Cover& cover = across[static_cast<std::size_t>(x)];
            float sums[3] = {};
            for (std::size_t i = 0; i < cover.weights.size(); ++i) {
                const std::uint8_t* p = from + 3 * (cover.first + static_cast<int>(i));
                for (int c = 0; c < 3; ++c) {
                    sums[c] += cover.weights[i] * p[c];
                }
            }
            std::copy(sums, sums + 3, to + 3 * x);
        }
    }
    for (int y = 0; y < height; ++y) {
        const Cover& cover = down[static_cast<std::size_t>(y)];
        std::uint8_t* to = picture.canvas->data() + static_cast<std::size_t>(y) * kCanvasRowBytes;
        for (std::size_t x = 0; x < rowFloats; ++x) {
            float sum = 0;
            for (std::size_t i = 0; i < cover.weights.size(); ++i) {
                sum += cover.weights[i] *
                       rows[static_cast<std::size_t>(cover.first) * rowFloats + i * rowFloats + x];
            }
            to[x] = static_cast<std::uint8_t>(std::clamp(sum + 0.5f, 0.0f, 255.0f));
        }
    }
}

// An empty file at `output` was made by the caller to receive the thumbnail (tumbler makes
// one and reads it back through the descriptor it keeps, so it must be filled, not replaced);
// a failure leaves it empty.
int FillEmptyFile(const std::vector<std::uint8_t>& png, const std::string& output) {
    const int fd = ::open(output.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return Fail(output, std::strerror(errno));
    }
    int error = 0;
    for (std::size_t done = 0; done < png.size() && error == 0;) {
        const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            error = n == 0 ? EIO : errno;
        }
    }
    if (error != 0 && ::ftruncate(fd, 0) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error == 0 ? kSuccess : Fail(output, std::strerror(error));
}

// The PNG file is made in memory first, so a picture that cannot be made touches no file.
// Anywhere but in the caller's empty file it replaces OUTPUT as every output of the project
// does (ReplaceFile: complete or absent, nothing left behind); the signals that end the
// program wait until that is settled.
int WritePng(std::vector<std::uint8_t>& png, const std::string& output) {
    struct stat info {};
    if (::lstat(output.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
        return FillEmptyFile(png, output);
    }
    sigset_t endings, before;
    sigemptyset(&endings);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&endings, s);
    }
    sigprocmask(SIG_BLOCK, &endings, &before);
    iovec piece{png.data(), png.size()};
    const ConvertResult written = ReplaceFile(output, std::span(&piece, 1));
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return written.Ok() ? kSuccess : Fail(output, Describe(written));
}

}  // namespace

int main(int argc, char** argv) {
    if (!EnsureStandardDescriptors()) {
        return kFailed;
    }
    ::signal(SIGPIPE, SIG_IGN);

    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return std::fflush(stdout) == 0 ? kSuccess : kFailed;
        }
        if (std::strncmp(argv[i], "--", 2) == 0) {
            return Misuse(("unknown option '" + std::string(argv[i]) + "'").c_str());
        }
    }
    int limit = 0;
    int option;
    ::opterr = 0;  // one line of our own for a wrong option, not getopt's besides
    while ((option = ::getopt(argc, argv, "s:")) != -1) {
        if (option == '?') {
            return Misuse(optopt == 's' ? "-s needs a SIZE"
                                        : ("unknown option '-" +
                                           std::string(1, static_cast<char>(optopt)) + "'")
                                              .c_str());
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
    if (!result.Ok()) {
        return Fail(input, Describe(result));
    }
    try {
        const auto [width, height] =
            FitSize(static_cast<int>(picture.width), static_cast<int>(picture.height), limit);
        ScaleDown(picture, width, height);
        std::vector<std::uint8_t> png;
        const ConvertResult encoded = EncodePng(*picture.canvas, static_cast<std::uint32_t>(width),
                                                static_cast<std::uint32_t>(height), png);
        if (!encoded.Ok()) {
            return Fail(input, Describe(encoded));
        }
        return WritePng(png, output);
    } catch (const std::bad_alloc&) {
        return Fail(input, Describe({ConvertStatus::OutOfMemory}));
    }
}
