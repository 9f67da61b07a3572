// SPDX-License-Identifier: MIT
#include "BatchCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "BatchInput.h"
#include "BatchPlan.h"
#include "BatchRun.h"
#include "Interruption.h"
#include "JsonReport.h"
#include "ListFile.h"
#include "QuotedName.h"
#include "StatusLine.h"
#include "convert/platform/ErrorText.h"
#include "convert/platform/FileStatus.h"
#include "convert/platform/Folders.h"
#include "convert/platform/Streams.h"

namespace fs = std::filesystem;

namespace {

// Why `folder` cannot take the output files, in the system's words; empty when it can.
std::string OutputFolderProblem(const fs::path& folder) {
    const int error = FolderProblem(folder);
    if (error == 0) {
        return {};
    }
    return "-o " + QuotedName(PathText(folder)) + ": " + ErrorText(error);
}

// With -r a missing -o DIR is made, as cp -r makes its top folder; its parent must exist.
// In a dry run it is only told. Why not, or empty.
std::string PrepareOutputFolder(const BatchOptions& options, BatchReport& report) {
    const fs::path& folder = *options.outputFolder;
    FileStatus status;
    if (options.recursive && IsMissing(LookAt(folder, true, status))) {
        if (options.mode == BatchMode::DryRun) {
            if (OutputFolderProblem(folder.parent_path().empty() ? "." : folder.parent_path())
                    .empty()) {
                report.FolderMade(PathText(folder));
                return {};
            }
        } else if (const int error = MakeFolder(folder); error == 0) {
            report.FolderMade(PathText(folder));
        } else if (!IsAlreadyThere(error)) {
            return "-o " + QuotedName(PathText(folder)) + ": " + ErrorText(error);
        }
    }
    return OutputFolderProblem(folder);
}

// Threads beyond a few per core only add contention; the batch starts them only as files
// come, so never more than there are files.
unsigned ThreadCount(const FileConversion& conversion, const BatchOptions& options) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return options.threads != 0 ? std::min(options.threads, 4 * cores)
                                : conversion.defaultThreads(options.files, cores);
}

// Whether the terminal takes escape sequences: not when TERM is unset, empty or "dumb".
bool TerminalTakesEscapes() {
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// The reports a batch gives: text lines, and the JSON objects when asked for.
class Reports {
  public:
    Reports(const FileConversion& conversion, const BatchOptions& options, std::size_t total) {
        const bool dryRun = options.mode == BatchMode::DryRun;
        StatusLook look;
        look.progress = options.verbosity == Verbosity::Normal && !dryRun && !options.json &&
                        total != 1 && IsTerminal(2);
        look.escapes = TerminalTakesEscapes();
        // Standard output may be the picture itself: the lines then go with the failures.
        std::FILE* linesTo = options.outputFile == "-" ? stderr : stdout;
        look.verbose = !options.json && (dryRun || options.verbosity == Verbosity::Verbose)
                           ? linesTo
                           : nullptr;
        look.dryRun = dryRun;
        lines_.emplace(conversion.program, stderr, total, look);
        if (options.json) {
            json_.emplace(stdout, conversion, *lines_, dryRun);
        }
    }
    BatchReport& Get() { return json_ ? static_cast<BatchReport&>(*json_) : *lines_; }

  private:
    std::optional<StatusLine> lines_;
    std::optional<JsonReport> json_;
};

// The one conversion from standard input or to standard output.
int ConvertStreams(const FileConversion& conversion, const BatchOptions& options) {
    const fs::path& source = options.files.front();
    const fs::path destination = options.outputFile.value_or(source);
    Reports reports(conversion, options, 1);
    BatchReport& report = reports.Get();
    BatchSummary summary;
    ConvertResult result;
    if (options.mode == BatchMode::Convert) {
        CatchInterruptions();
        result = conversion.convertStreams(source, destination, &InterruptionRequested());
        EndIfInterrupted();
    }
    if (result.Ok()) {
        ++summary.converted;
        report.Written(PathText(source), PathText(destination));
    } else {
        ++summary.failed;
        report.Failed(PathText(source), Describe(result));
    }
    report.Finish(summary);
    return result.Ok() ? kSuccess : kSomeNotWritten;
}

// What the command line names that only the program can check; a usage problem, or empty.
// Its files were looked at by `planner`.
std::string InputProblem(const BatchOptions& options, const BatchPlanner& planner) {
    const bool standardInput =
        std::find(options.files.begin(), options.files.end(), "-") != options.files.end();
    if (standardInput && !options.outputFile) {
        return "- (standard input) needs --stdout or --output-file";
    }
    if (options.outputFile == "-" && options.mode == BatchMode::Convert && IsTerminal(1)) {
        return "standard output is a terminal; redirect it, or use --output-file";
    }
    if (const std::optional<std::size_t> folder = planner.FirstFolder();
        folder && !options.recursive) {
        return QuotedName(PathText(options.files[*folder])) +
               ": a folder; use -r to convert the files under it";
    }
    return {};
}

}  // namespace

int Misuse(const std::string& program, const std::string& problem) {
    std::fprintf(stderr,
                 "%s: %s\nUsage: %s [OPTION]... FILE...\nTry '%s --help' for more "
                 "information.\n",
                 program.c_str(), problem.c_str(), program.c_str(), program.c_str());
    return kUsageError;
}

int RunBatchCommand(const FileConversion& conversion, const BatchOptions& options) {
    const unsigned threads = ThreadCount(conversion, options);
    // Only the suffix of the conversion counts here, the same in a dry run.
    BatchPlanner planner(options, conversion, threads);
    if (const std::string problem = InputProblem(options, planner); !problem.empty()) {
        return Misuse(conversion.program, problem);
    }
    if (options.outputFile == "-" || (!options.files.empty() && options.files.front() == "-")) {
        return ConvertStreams(conversion, options);
    }
    ListFile list;
    if (int error = 0; options.filesFrom && !list.Open(*options.filesFrom, error)) {
        return Misuse(
            conversion.program,
            "--files-from " + QuotedName(PathText(*options.filesFrom)) + ": " + ErrorText(error));
    }
    // Known only when every file is on the command line.
    const std::size_t total = options.recursive || options.filesFrom ? 0 : options.files.size();
    Reports reports(conversion, options, total);
    if (options.outputFolder) {
        if (const std::string problem = PrepareOutputFolder(options, reports.Get());
            !problem.empty()) {
            return Misuse(conversion.program, problem);
        }
    }
    FileConversion used = conversion;
    if (options.mode == BatchMode::DryRun) {
        used.convert = [](const FileAt&, const OutputFile&, const std::atomic<bool>*) noexcept {
            return ConvertResult{};
        };
    }
    CatchInterruptions();
    InputStream inputs(options, used.isSourceName, list.Get(), InterruptionRequested());
    const bool allWritten =
        RunBatch(inputs, planner, used, threads, reports.Get(), InterruptionRequested());
    EndIfInterrupted();
    return allWritten ? kSuccess : kSomeNotWritten;
}
