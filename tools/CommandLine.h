#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

// A batch to convert, as the command line asks for it.
struct BatchOptions {
    std::optional<std::filesystem::path> outputFolder;  // none: each file's own folder
    unsigned threads = 0;                               // 0: DefaultThreads
    std::vector<std::filesystem::path> files;           // in command-line order
};

struct ShowHelp {};
struct ShowVersion {};
struct UsageError {
    std::string problem;
};

using CommandLine = std::variant<BatchOptions, ShowHelp, ShowVersion, UsageError>;

// Reads the arguments after the program's name. Options may stand anywhere among the files
// until "--"; "-o DIR" and "-j N" may also be written "-oDIR" and "-jN". "--help" and
// "--version" win over everything that follows them.
CommandLine ParseCommandLine(std::span<const char* const> args);
