#include "CommandLine.h"

#include <charconv>
#include <string_view>

namespace {

std::optional<unsigned> ParseThreads(std::string_view text) {
    unsigned threads = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
    if (error != std::errc() || end != text.data() + text.size() || threads == 0) {
        return std::nullopt;
    }
    return threads;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> args) {
    BatchOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options.files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help") {
            return ShowHelp{};
        } else if (arg == "--version") {
            return ShowVersion{};
        } else if (arg[1] == 'o' || arg[1] == 'j') {
            const std::string_view name = arg.substr(0, 2);
            std::string_view value = arg.substr(2);
            if (value.empty()) {
                if (++i == args.size()) {
                    return UsageError{"option " + std::string(name) + " needs a value"};
                }
                value = args[i];
            }
            if (name == "-o") {
                options.outputFolder = std::filesystem::path(value);
            } else if (const std::optional<unsigned> threads = ParseThreads(value)) {
                options.threads = *threads;
            } else {
                return UsageError{"-j needs a whole number of threads from 1 up, not '" +
                                  std::string(value) + "'"};
            }
        } else {
            return UsageError{"unknown option '" + std::string(arg) + "'"};
        }
    }
    if (options.files.empty()) {
        return UsageError{"no files given"};
    }
    return options;
}
