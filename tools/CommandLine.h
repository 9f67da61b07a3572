// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

enum class OutputFormat { Bmp, Png };
enum class Verbosity { Quiet, Normal, Verbose };

// A batch to convert, as the command line asks for it.
struct BatchOptions {
    std::optional<std::filesystem::path> outputFolder;  // none: each file's own folder
    unsigned threads = 0;                               // 0: DefaultThreads
    bool recursive = false;
    bool noClobber = false;
    std::optional<std::filesystem::path> filesFrom;  // "-": standard input
    bool nullSeparated = false;                      // the list's names end in NUL, not "\n"
    OutputFormat format = OutputFormat::Bmp;
    Verbosity verbosity = Verbosity::Normal;
    std::vector<std::filesystem::path> files;  // in command-line order
};

struct ShowHelp {};
struct ShowVersion {};
struct UsageError {
    std::string problem;
};

using CommandLine = std::variant<BatchOptions, ShowHelp, ShowVersion, UsageError>;

// Reads the arguments after the program's name with getopt_long. Options may stand
// anywhere among the files until "--"; values may be attached ("-oDIR", "--output=DIR") or
// follow ("-o DIR", "--output DIR"). "--help" and "--version" win over everything that
// follows them. Checks only the words: whether the files and folders exist is the
// caller's to find out.
CommandLine ParseCommandLine(std::span<const char* const> args);
