// moe2bmp: the window's conversion for scripts and machines without a display.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <variant>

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

constexpr const char* kUsage = "Usage: moe2bmp [-o DIR] [-j N] FILE...\n";

constexpr const char* kHelp =
    "Converts MOE image files into 24-bit BMP files, in the order given. Each BMP file is\n"
    "named after its MOE file up to the first \".\", with \".bmp\" appended; an existing\n"
    "file of that name is replaced. When two files give the same name, the one later on\n"
    "the command line wins; a file whose output would replace one of the input files is\n"
    "not converted. Nothing is printed on success; each file that could not be converted\n"
    "gets one line on standard error.\n"
    "\n"
    "  -o DIR     write the BMP files into the folder DIR (default: each FILE's folder)\n"
    "  -j N       convert with N threads (default: 3, more for large pictures, up to one\n"
    "             per core)\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when every file was converted, 1 when some were not, 2 for a usage\n"
    "error.\n";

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

// Threads beyond a few per core only add contention, and no more than one per group of
// files can work.
unsigned ThreadCount(unsigned requested, const BatchPlan& plan) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned wanted =
        requested != 0 ? std::min(requested, 4 * cores) : DefaultThreads(plan, cores);
    const std::size_t groups = plan.groups.size();
    return static_cast<unsigned>(std::min<std::size_t>(wanted, std::max<std::size_t>(groups, 1)));
}

int Convert(const BatchOptions& options) {
    if (options.outputFolder) {
        if (const std::string problem = FolderProblem(*options.outputFolder); !problem.empty()) {
            return Misuse(problem);
        }
    }
    const BatchPlan plan = PlanBatch(options.files, options.outputFolder);
    StatusLine status(stderr, plan.entries.size(), ::isatty(STDERR_FILENO) == 1);
    CatchInterruptions();
    const bool allWritten =
        RunBatch(plan, ThreadCount(options.threads, plan), status, InterruptionRequested());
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
        std::printf("%s\n%s", kUsage, kHelp);
    } else {
        std::printf("moe2bmp %s\n", MOE2BMP_VERSION);
    }
    return kSuccess;
}
