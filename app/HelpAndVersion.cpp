// SPDX-License-Identifier: MIT
#include "app/HelpAndVersion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Answers the two options by comparing the whole first argument, so -h or --help=x goes on to the
// window.
constexpr const char* kHelp =
    "Usage: bmpconv [FOLDER | FILE...]\n"
    "Opens the window that converts MOE image files into 24-bit BMP files.\n"
    "\n"
    "  FOLDER   opens as both the source and the destination folder\n"
    "  FILE...  opens the folder of the first MOE file with its MOE files selected\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The window needs a display; for batches use moe2bmp.\n";

}  // namespace

std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv) {
    // With no arguments argv[1] is a null pointer, from which a string_view must not be built.
    if (argc < 2) {
        return std::nullopt;
    }
    const std::string_view first = argv[1];
    if (first == "--help") {
        std::fputs(kHelp, stdout);
    } else if (first == "--version") {
        std::printf("bmpconv %s\n", BMPCONV_VERSION);
    } else {
        return std::nullopt;
    }
    // Output may sit in the buffer until the flush, so a full disk can show only here; ferror also
    // catches an earlier failed write.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "bmpconv: cannot write to stdout: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
