// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

#include "convert/FileAt.h"

namespace {

// Turns the words of a command line into batch options, a request for help or for the version, or
// one usage error. ParseCommandLine steps through the words with getopt_long and hands each option
// or file to a Reading, which stores it or ends the parse early with an answer. Rules that involve
// several options wait for Finish, which runs once the words are used up. Spellings are kept
// beside the values so that a message can name an option in its short or long form, as it was
// given. getopt_long keeps its position in global variables, so two threads must not parse at the
// same time.
enum LongOnly {
    // Starts above every char value, so that a long-only option cannot be mistaken for a short
    // option's letter, for ':' or '?', or for the 1 that marks a file.
    kHelp = 256,
    kVersion,
    kFilesFrom,
    kName,
    kOutputFile,
    kStdout,
    kInfo,
    kDryRun,
    kJson,
};

// Leading "-": files come back in place as 1, so the order never depends on
// POSIXLY_CORRECT; ":": a missing value is reported as ':', not as an unknown option.
constexpr const char* kShortOptions = "-:o:j:rnf:0vqh";

// A long option with a short twin returns the twin's letter, so both reach the same case in
// Reading. The row of nulls ends the table for getopt_long; loops over the table must skip it, as
// its name is null.
constexpr option kLongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"output-file", required_argument, nullptr, kOutputFile},
    {"stdout", no_argument, nullptr, kStdout},
    {"jobs", required_argument, nullptr, 'j'},
    {"recursive", no_argument, nullptr, 'r'},
    {"no-clobber", no_argument, nullptr, 'n'},
    {"format", required_argument, nullptr, 'f'},
    {"name", required_argument, nullptr, kName},
    {"files-from", required_argument, nullptr, kFilesFrom},
    {"null", no_argument, nullptr, '0'},
    {"verbose", no_argument, nullptr, 'v'},
    {"quiet", no_argument, nullptr, 'q'},
    {"json", no_argument, nullptr, kJson},
    {"info", no_argument, nullptr, kInfo},
    {"dry-run", no_argument, nullptr, kDryRun},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// from_chars takes no sign or leading space for an unsigned number and reports one that is too
// large; the test of `end` refuses trailing text, as in "4x". Zero is refused because BatchOptions
// uses 0 for "no number given".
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
    // ParseCommandLine passes -1 unless a long option was found. The table's name is the full one,
    // so "--job" comes back as "--jobs".
    if (longIndex >= 0) {
        return std::string("--") + kLongOptions[longIndex].name;
    }
    return std::string("-") + static_cast<char>(value);
}

// Finds the long option by the value getopt_long left in optopt: 'j' gives "--jobs". Empty when no
// row has that value.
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
    // The name alone, without dashes or value: "--out=x" has its '=' at 5, so three characters
    // from 2 give "out". Without a '=', the count is huge and substr stops at the end of the word.
    const std::string_view word = arg.substr(2, arg.find('=') - 2);
    int matches = 0;
    const option* match = nullptr;
    for (const option& known : kLongOptions) {
        // Repeats getopt_long's matching by prefix: "out" fits both "output" and "output-file" and
        // so is ambiguous.
        if (known.name != nullptr && std::string_view(known.name).starts_with(word)) {
            ++matches;
            match = &known;
            // An exact name wins over longer ones that begin with it: "output" is no abbreviation
            // of "output-file".
            if (word == known.name) {
                matches = 1;
                break;
            }
        }
    }
    if (matches > 1) {
        return "option '--" + std::string(word) + "' is ambiguous";
    }
    // For "--verb=1" the one match is "verbose", which takes no value, so the message gives that
    // full name.
    if (matches == 1 && match->has_arg == no_argument && arg.find('=') != arg.npos) {
        return "option --" + std::string(match->name) + " takes no value";
    }
    return "unknown option '--" + std::string(word) + "'";
}

// What getopt_long found wrong with the word it stopped at.
UsageError GetoptProblem(int found, std::string_view given) {
    // BSD's getopt_long (MinGW's) gives ':' for "--name=value" of an option that takes no
    // value too, where glibc's gives '?'.
    const bool valueGiven = given.starts_with("--") && given.find('=') != given.npos;
    // optopt holds the option's value from the table, or its letter: a last word "--jobs" is
    // reported as "--jobs", a last word "-j" as "-j".
    if (found == ':' && !valueGiven) {
        const std::string name = given.starts_with("--")
                                     ? LongName(optopt)
                                     : std::string("-") + static_cast<char>(optopt);
        return {"option " + name + " needs a value"};
    }
    if (optopt == 0 || given.starts_with("--")) {
        return {LongOptionProblem(given)};
    }
    return {"unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'"};
}

// The command line read so far; options that only mean something together are checked
// once all are read.
class Reading {
  public:
    // One option or file; a problem, or nothing.
    std::optional<CommandLine> Take(int found, const std::string& spelling, std::string_view value);
    // Once every word is read: the options (moved out), or what is wrong with them.
    CommandLine Finish() &&;

  private:
    std::optional<CommandLine> TakeValue(int found, const std::string& spelling,
                                         std::string_view value);
    void SetMode(BatchMode mode, const std::string& spelling);
    std::optional<UsageError> CheckMode() const;
    std::optional<UsageError> CheckSingleOutput() const;
    std::optional<UsageError> CheckStandardInput() const;

    BatchOptions options_;
    std::optional<std::string> null_, quiet_, verbose_;  // as spelled, until checked
    // mode_ is the spelling of the latest mode option, otherMode_ that of one that contradicted an
    // earlier one. outputFile_ is the spelling of the option that named the single output, not its
    // path, which is in options_.
    std::optional<std::string> mode_, otherMode_, outputFile_;
};

std::optional<CommandLine> Reading::Take(int found, const std::string& spelling,
                                         std::string_view value) {
    switch (found) {
        // A file, either from getopt_long or from the words after "--". This case never returns a
        // problem.
        case 1:
            options_.files.emplace_back(value);
            return std::nullopt;
        case 'r':
            options_.recursive = true;
            return std::nullopt;
        case 'n':
            options_.noClobber = true;
            return std::nullopt;
        case '0':
            options_.nullSeparated = true;
            null_ = spelling;
            return std::nullopt;
        case 'v':
            verbose_ = spelling;
            return std::nullopt;
        case 'q':
            quiet_ = spelling;
            return std::nullopt;
        case kJson:
            options_.json = true;
            return std::nullopt;
        case kInfo:
            SetMode(BatchMode::Info, spelling);
            return std::nullopt;
        case kDryRun:
            SetMode(BatchMode::DryRun, spelling);
            return std::nullopt;
        case kStdout:
            options_.outputFile = "-";
            outputFile_ = spelling;
            return std::nullopt;
        case 'h':
        // Ends the parse before Finish, so conflicts among earlier options go unreported: "-q -v
        // --help" shows the help. A bad value before it has already ended the parse.
        case kHelp:
            return ShowHelp{};
        case kVersion:
            return ShowVersion{};
        default:
            return TakeValue(found, spelling, value);
    }
}

// The options that take a value.
std::optional<CommandLine> Reading::TakeValue(int found, const std::string& spelling,
                                              std::string_view value) {
    // Builds messages such as "--jobs needs a whole number of threads from 1 up, not '0'".
    const auto refused = [&](std::string_view wanted) {
        return UsageError{spelling + " needs " + std::string(wanted) + ", not '" +
                          std::string(value) + "'"};
    };
    switch (found) {
        case 'o':
            if (value == "-") {  // the one output to standard output, as --stdout
                // Drops the folder of an earlier -o, which would otherwise count as a conflict in
                // CheckSingleOutput.
                options_.outputFolder.reset();
                options_.outputFile = "-";
                outputFile_ = "-o -";
            } else {
                options_.outputFolder = PathFromText(value);
            }
            return std::nullopt;
        case kOutputFile:
            options_.outputFile = PathFromText(value);
            outputFile_ = spelling;
            return std::nullopt;
        case 'j':
            if (const std::optional<unsigned> threads = ParseThreads(value)) {
                options_.threads = *threads;
                return std::nullopt;
            }
            return refused("a whole number of threads from 1 up");
        case 'f':
            if (value == "bmp" || value == "png") {
                options_.format = value == "bmp" ? OutputFormat::Bmp : OutputFormat::Png;
                return std::nullopt;
            }
            return refused("bmp or png");
        case kName:
            if (value == "first-dot" || value == "full") {
                options_.naming = value == "full" ? NameRule::Full : NameRule::FirstDot;
                return std::nullopt;
            }
            return refused("first-dot or full");
        case kFilesFrom:
            options_.filesFrom = PathFromText(value);
            return std::nullopt;
        default:
            return std::nullopt;  // getopt_long gives no other value
    }
}

void Reading::SetMode(BatchMode mode, const std::string& spelling) {
    // mode_ is tested first because options_.mode begins as Convert, which differs from whatever
    // is asked for. Repeating "--info" is fine, but "--info --dry-run" sets otherMode_, and
    // nothing clears it again.
    if (mode_ && options_.mode != mode) {
        otherMode_ = spelling;
    }
    options_.mode = mode;
    mode_ = spelling;
}

std::optional<UsageError> Reading::CheckMode() const {
    if (otherMode_) {
        return UsageError{"--info and --dry-run cannot be used together"};
    }
    if (options_.mode == BatchMode::Info &&
        (options_.outputFolder || options_.outputFile || options_.noClobber)) {
        return UsageError{"--info writes nothing: it takes no -o, --output-file, --stdout or -n"};
    }
    return std::nullopt;
}

// --output-file, --stdout and -o - name one output: there must be exactly one input, and
// it must be a file.
std::optional<UsageError> Reading::CheckSingleOutput() const {
    if (!outputFile_) {
        return std::nullopt;
    }
    // With --files-from alone there are no files here, so the count refuses it too; the other
    // tests catch a list or -r beside one FILE.
    if (options_.files.size() != 1 || options_.recursive || options_.filesFrom) {
        return UsageError{*outputFile_ + " needs exactly one FILE, without -r or --files-from"};
    }
    if (options_.outputFolder) {
        return UsageError{*outputFile_ + " and -o DIR cannot be used together"};
    }
    // Both would write to standard output, mixing the report with the picture. Comparing the path
    // rather than the spelling also catches "--output-file=-".
    if (options_.json && options_.outputFile == "-") {
        return UsageError{*outputFile_ + " and --json cannot be used together"};
    }
    return std::nullopt;
}

// Standard input has one reading in it: one FILE of "-", or the list.
std::optional<UsageError> Reading::CheckStandardInput() const {
    // "- -" counts two, and so does "-" with "--files-from=-". An absent filesFrom compares
    // unequal to "-".
    const auto readings = std::count(options_.files.begin(), options_.files.end(), "-") +
                          (options_.filesFrom == "-" ? 1 : 0);
    if (readings > 1) {
        return UsageError{"standard input (- or --files-from=-) can be read only once"};
    }
    return std::nullopt;
}

// The first failing check decides the message, so the order matters: "--info --dry-run" without a
// file reports the missing files. The object is spent afterwards.
CommandLine Reading::Finish() && {
    if (quiet_ && verbose_) {
        return UsageError{*quiet_ + " and " + *verbose_ + " cannot be used together"};
    }
    // At most one of the two is set by now.
    options_.verbosity = quiet_     ? Verbosity::Quiet
                         : verbose_ ? Verbosity::Verbose
                                    : Verbosity::Normal;
    if (null_ && !options_.filesFrom) {
        return UsageError{*null_ + " needs --files-from"};
    }
    if (options_.files.empty() && !options_.filesFrom) {
        return UsageError{"no files given"};
    }
    if (std::optional<UsageError> problem = CheckMode()) {
        return *problem;
    }
    if (std::optional<UsageError> problem = CheckSingleOutput()) {
        return *problem;
    }
    if (std::optional<UsageError> problem = CheckStandardInput()) {
        return *problem;
    }
    // A member is not moved from implicitly on return; without std::move the whole list of files
    // would be copied.
    return std::move(options_);
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> args) {
    // getopt_long reorders its array and wants argv[0].
    std::vector<char*> argv = {const_cast<char*>("moe2bmp")};
    for (const char* arg : args) {
        argv.push_back(const_cast<char*>(arg));
    }
    // The array ends in a null pointer like a real argv, and argc leaves it out.
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;

    Reading reading;
    optind = 0;  // a full restart, as glibc documents
    // Keeps getopt_long from printing messages of its own; the problem is returned instead.
    opterr = 0;
    for (;;) {
        // Set afresh each time, since getopt_long writes it only for a long option; a stale index
        // would give a following "-j" the name of the previous long option.
        int longIndex = -1;
        const int found = ::getopt_long(argc, argv.data(), kShortOptions, kLongOptions, &longIndex);
        if (found == -1) {
            break;
        }
        if (found == ':' || found == '?') {
            return GetoptProblem(found, argv[optind - 1]);
        }
        // optarg is null for an option without a value, and a string_view must not be made from
        // null. For a file it is the word itself.
        if (std::optional<CommandLine> done =
                reading.Take(found, Spelling(found, longIndex), optarg != nullptr ? optarg : "")) {
            return *done;
        }
    }
    // After "--", optind stands at the first word left, so "-- -r" names a file "-r". Without "--"
    // nothing is left and the loop does not run.
    for (int i = optind; i < argc; ++i) {
        reading.Take(1, {}, argv[i]);  // after "--"
    }
    return std::move(reading).Finish();
}
