// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include <getopt.h>

#include <charconv>
#include <string_view>

namespace {

enum LongOnly { kHelp = 256, kVersion, kFilesFrom };

// Leading "-": files come back in place as 1, so the order never depends on
// POSIXLY_CORRECT; ":": a missing value is reported as ':', not as an unknown option.
constexpr const char* kShortOptions = "-:o:j:rnf:0vq";

constexpr option kLongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"jobs", required_argument, nullptr, 'j'},
    {"recursive", no_argument, nullptr, 'r'},
    {"no-clobber", no_argument, nullptr, 'n'},
    {"format", required_argument, nullptr, 'f'},
    {"files-from", required_argument, nullptr, kFilesFrom},
    {"null", no_argument, nullptr, '0'},
    {"verbose", no_argument, nullptr, 'v'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

std::optional<unsigned> ParseThreads(std::string_view text) {
    unsigned threads = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
    if (error != std::errc() || end != text.data() + text.size() || threads == 0) {
        return std::nullopt;
    }
    return threads;
}

// The option as the user wrote it: "-o", or "--output" for any abbreviation of it.
std::string Spelling(int value, int longIndex) {
    if (longIndex >= 0) {
        return std::string("--") + kLongOptions[longIndex].name;
    }
    return std::string("-") + static_cast<char>(value);
}

std::string LongName(int value) {
    for (const option& known : kLongOptions) {
        if (known.name != nullptr && known.val == value) {
            return std::string("--") + known.name;
        }
    }
    return {};
}

// getopt_long reports an unknown, an ambiguous and a value-refusing long option alike.
std::string LongOptionProblem(std::string_view arg) {
    const std::string_view word = arg.substr(2, arg.find('=') - 2);
    int matches = 0;
    const option* match = nullptr;
    for (const option& known : kLongOptions) {
        if (known.name != nullptr && std::string_view(known.name).starts_with(word)) {
            ++matches;
            match = &known;
            if (word == known.name) {
                matches = 1;
                break;
            }
        }
    }
    if (matches > 1) {
        return "option '--" + std::string(word) + "' is ambiguous";
    }
    if (matches == 1 && match->has_arg == no_argument && arg.find('=') != arg.npos) {
        return "option --" + std::string(match->name) + " takes no value";
    }
    return "unknown option '--" + std::string(word) + "'";
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> args) {
    // getopt_long reorders its array and wants argv[0].
    std::vector<char*> argv = {const_cast<char*>("moe2bmp")};
    for (const char* arg : args) {
        argv.push_back(const_cast<char*>(arg));
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;

    BatchOptions options;
    std::optional<std::string> nullOption;  // as spelled, until a list is known
    std::optional<std::string> quietOption, verboseOption;
    optind = 0;  // a full restart, as glibc documents
    opterr = 0;
    for (;;) {
        int longIndex = -1;
        const int found = ::getopt_long(argc, argv.data(), kShortOptions, kLongOptions, &longIndex);
        if (found == -1) {
            break;
        }
        const std::string_view value = optarg != nullptr ? optarg : "";
        switch (found) {
            case 1:
                options.files.emplace_back(value);
                break;
            case 'o':
                options.outputFolder = std::filesystem::path(value);
                break;
            case 'j':
                if (const std::optional<unsigned> threads = ParseThreads(value)) {
                    options.threads = *threads;
                } else {
                    return UsageError{Spelling(found, longIndex) +
                                      " needs a whole number of threads from 1 up, not '" +
                                      std::string(value) + "'"};
                }
                break;
            case 'r':
                options.recursive = true;
                break;
            case 'n':
                options.noClobber = true;
                break;
            case 'f':
                if (value == "bmp") {
                    options.format = OutputFormat::Bmp;
                } else if (value == "png") {
                    options.format = OutputFormat::Png;
                } else {
                    return UsageError{Spelling(found, longIndex) + " needs bmp or png, not '" +
                                      std::string(value) + "'"};
                }
                break;
            case kFilesFrom:
                options.filesFrom = std::filesystem::path(value);
                break;
            case '0':
                options.nullSeparated = true;
                nullOption = Spelling(found, longIndex);
                break;
            case 'v':
                verboseOption = Spelling(found, longIndex);
                break;
            case 'q':
                quietOption = Spelling(found, longIndex);
                break;
            case kHelp:
                return ShowHelp{};
            case kVersion:
                return ShowVersion{};
            case ':': {
                const std::string_view given = argv[optind - 1];
                const std::string name = given.starts_with("--")
                                             ? LongName(optopt)
                                             : std::string("-") + static_cast<char>(optopt);
                return UsageError{"option " + name + " needs a value"};
            }
            default: {
                const std::string_view given = argv[optind - 1];
                if (optopt == 0 || given.starts_with("--")) {
                    return UsageError{LongOptionProblem(given)};
                }
                return UsageError{"unknown option '-" + std::string(1, static_cast<char>(optopt)) +
                                  "'"};
            }
        }
    }
    for (int i = optind; i < argc; ++i) {
        options.files.emplace_back(argv[i]);  // after "--"
    }
    if (quietOption && verboseOption) {
        return UsageError{*quietOption + " and " + *verboseOption + " cannot be used together"};
    }
    options.verbosity = quietOption     ? Verbosity::Quiet
                        : verboseOption ? Verbosity::Verbose
                                        : Verbosity::Normal;
    if (nullOption && !options.filesFrom) {
        return UsageError{*nullOption + " needs --files-from"};
    }
    if (options.files.empty() && !options.filesFrom) {
        return UsageError{"no files given"};
    }
    return options;
}
