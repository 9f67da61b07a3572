// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "convert/OutputName.h"

enum class OutputFormat { Bmp, Png };
enum class Verbosity { Quiet, Normal, Verbose };
enum class BatchMode {
    Convert,
    DryRun,  // plan and print, write and make nothing
    Info,    // read each file and describe it, write nothing
};

// A batch to convert, as the command line asks for it.
struct BatchOptions {
    std::optional<std::filesystem::path> outputFolder;  // none: each file's own folder
    // The one input's output under a name of the caller's choosing; "-": standard output.
    std::optional<std::filesystem::path> outputFile;
    unsigned threads = 0;  // 0: DefaultThreads
    bool recursive = false;
    bool noClobber = false;
    std::optional<std::filesystem::path> filesFrom;  // "-": standard input
    bool nullSeparated = false;                      // the list's names end in NUL, not "\n"
    OutputFormat format = OutputFormat::Bmp;
    NameRule naming = NameRule::FirstDot;
    Verbosity verbosity = Verbosity::Normal;
    BatchMode mode = BatchMode::Convert;
    bool json = false;  // one JSON object a file on standard output
    // In command-line order, as UTF-8 text (FileAt's); "-": standard input. Not paths: a
    // std::filesystem::path takes itself apart into a list of its parts, which for 20,000
    // files took about as long as the batch's look at them on five threads.
    std::vector<std::string> files;
};

struct ShowHelp {};
struct ShowVersion {};
struct UsageError {
    std::string problem;
};

using CommandLine = std::variant<BatchOptions, ShowHelp, ShowVersion, UsageError>;

// Reads the arguments after the program's name with getopt_long. Options may stand
// anywhere among the files until "--"; values may be attached ("-oDIR", "--output=DIR") or
// follow ("-o DIR", "--output DIR"). "-h", "--help" and "--version" win over everything
// that follows them. Checks only the words: whether the files and folders exist is the
// caller's to find out.
CommandLine ParseCommandLine(std::span<const char* const> args);
