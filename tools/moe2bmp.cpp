// SPDX-License-Identifier: MIT
// moe2bmp: the window's conversion for scripts and machines without a display.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <variant>

#include "BatchInput.h"
#include "BatchPlan.h"
#include "BatchRun.h"
#include "CommandLine.h"
#include "DefaultThreads.h"
#include "Interruption.h"
#include "QuotedName.h"
#include "StatusLine.h"
#include "convert/StandardDescriptors.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSuccess = 0;
constexpr int kSomeNotWritten = 1;
constexpr int kUsageError = 2;

constexpr const char* kUsage = "Usage: moe2bmp [OPTION]... FILE...\n";

constexpr const char* kHelp =
    "   or: moe2bmp [OPTION]... -r FOLDER...\n"
    "   or: moe2bmp [OPTION]... --files-from=LIST\n"
    "\n"
    "Converts MOE image files into 24-bit BMP files, or PNG files, in the order\n"
    "given. Each output file is named after its MOE file up to the first \".\", with\n"
    "\".bmp\" (or \".png\") appended; an existing file of that name is replaced unless\n"
    "-n is given. When two files give the same output file, both are converted in\n"
    "order, the later one's picture stays and the earlier one gets a failure line\n"
    "naming the later one (names that differ only in letter case are two files,\n"
    "unless the file system holds them as one). A file whose output would replace\n"
    "one of the input files is not converted. Nothing is printed on success; each\n"
    "file that could not be converted gets one line on standard error.\n"
    "\n"
    "  -o, --output=DIR       write the output files into the folder DIR (default:\n"
    "                         each file's own folder); with -r the tree below each\n"
    "                         FOLDER is mirrored under DIR, folders made as needed\n"
    "  -r, --recursive        convert every MOE file under each FOLDER (a name that\n"
    "                         ends in \".moe\", any letter case, with more before it\n"
    "                         and no \".\" first: hidden files are passed over, as\n"
    "                         the window does), a folder's files in name order,\n"
    "                         then its sub-folders in name order; symbolic links\n"
    "                         to folders found there are not followed (a FOLDER\n"
    "                         named on the command line or in LIST is entered)\n"
    "  -n, --no-clobber       leave an output file that already exists alone; not\n"
    "                         a failure, so a re-run converts only what is new\n"
    "  -f, --format=FORMAT    write bmp files (the default) or png files (8-bit\n"
    "                         RGB, the same pixels as the BMP file)\n"
    "      --files-from=LIST  also convert the files (with -r also the folders)\n"
    "                         named in the file LIST, one a line; \"-\" reads\n"
    "                         standard input\n"
    "  -0, --null             the names in LIST end in a NUL byte, not a newline,\n"
    "                         as find -print0 writes them\n"
    "  -j, --jobs=N           convert with N threads (default: 5, more for large\n"
    "                         pictures, up to one per core; at most four per core)\n"
    "  -v, --verbose          print \"SOURCE -> OUTPUT\" on standard output for each\n"
    "                         file written, with \" (exists, left alone)\" for -n\n"
    "  -q, --quiet            print the failure lines only, no progress line\n"
    "      --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "A progress line is shown while standard error is a terminal, unless -q or -v.\n"
    "\n"
    "Examples:\n"
    "  moe2bmp -r -o out game/data\n"
    "      converts game/data/a.moe to out/a.bmp, game/data/ev/b.moe to out/ev/b.bmp\n"
    "  find game -iname '*.moe' -newer stamp -print0 | moe2bmp --null --files-from=-\n"
    "      converts the files that find names, each to a BMP file beside it\n"
    "\n"
    "Exit status: 0 when every file was converted or left alone, 1 when some were\n"
    "not or an output was replaced by a later file's, 2 for a usage error.\n";

int Misuse(const std::string& problem) {
    std::fprintf(stderr, "moe2bmp: %s\n%sTry 'moe2bmp --help' for more information.\n",
                 problem.c_str(), kUsage);
    return kUsageError;
}

// Why `folder` cannot take the output files, in the system's words; empty when it can.
std::string FolderProblem(const fs::path& folder) {
    struct stat info {};
    int error = 0;
    if (::stat(folder.c_str(), &info) != 0) {
        error = errno;
    } else if (!S_ISDIR(info.st_mode)) {
        error = ENOTDIR;
    } else if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        error = errno;
    }
    if (error == 0) {
        return {};
    }
    return "-o " + QuotedName(folder.native()) + ": " + std::strerror(error);
}

// Threads beyond a few per core only add contention; the batch starts them only as files
// come, so never more than there are files.
unsigned ThreadCount(const BatchOptions& options) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return options.threads != 0 ? std::min(options.threads, 4 * cores)
                                : DefaultThreads(options.files, cores);
}

// The list of --files-from, open for reading; closed with the object.
class ListFile {
  public:
    ListFile() = default;
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;
    ~ListFile() {
        if (fd_ > STDERR_FILENO) {
            ::close(fd_);
        }
    }
    // False, with errno, when it cannot be opened.
    bool Open(const fs::path& name) {
        fd_ = name == "-" ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        return fd_ >= 0;
    }
    int Get() const { return fd_; }

  private:
    int fd_ = -1;
};

int Convert(const BatchOptions& options) {
    if (options.outputFolder) {
        if (const std::string problem = FolderProblem(*options.outputFolder); !problem.empty()) {
            return Misuse(problem);
        }
    }
    if (!options.recursive) {
        for (const fs::path& file : options.files) {
            struct stat info {};
            if (::stat(file.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                return Misuse(QuotedName(file.native()) +
                              ": a folder; use -r to convert the MOE files under it");
            }
        }
    }
    ListFile list;
    if (options.filesFrom) {
        if (!list.Open(*options.filesFrom)) {
            return Misuse("--files-from " + QuotedName(options.filesFrom->native()) + ": " +
                          std::strerror(errno));
        }
    }

    // Known only when every file is on the command line.
    const std::size_t total = options.recursive || options.filesFrom ? 0 : options.files.size();
    const bool progress =
        options.verbosity == Verbosity::Normal && total != 1 && ::isatty(STDERR_FILENO) == 1;
    StatusLine status(stderr, total, progress,
                      options.verbosity == Verbosity::Verbose ? stdout : nullptr);
    CatchInterruptions();
    InputStream inputs(options, list.Get(), InterruptionRequested());
    BatchPlanner planner(options);
    const bool allWritten = RunBatch(inputs, planner, options.format, ThreadCount(options), status,
                                     InterruptionRequested());
    EndIfInterrupted();
    return allWritten ? kSuccess : kSomeNotWritten;
}

}  // namespace

int main(int argc, char** argv) {
    if (!EnsureStandardDescriptors()) {
        return kSomeNotWritten;
    }
    // A reader of standard error that went away must not end the batch: the files matter
    // more than the messages about them.
    ::signal(SIGPIPE, SIG_IGN);
    const int programName = argc > 0 ? 1 : 0;
    const CommandLine line = ParseCommandLine({argv + programName, argv + argc});
    if (const auto* options = std::get_if<BatchOptions>(&line)) {
        return Convert(*options);
    }
    if (const auto* error = std::get_if<UsageError>(&line)) {
        return Misuse(error->problem);
    }
    if (std::holds_alternative<ShowHelp>(line)) {
        std::printf("%s%s", kUsage, kHelp);
    } else {
        std::printf("moe2bmp %s\n", MOE2BMP_VERSION);
    }
    return kSuccess;
}
