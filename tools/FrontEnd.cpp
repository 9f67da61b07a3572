// SPDX-License-Identifier: MIT
#include "FrontEnd.h"

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "BatchCommand.h"
#include "convert/platform/Arguments.h"
#include "convert/platform/StandardDescriptors.h"
#include "convert/platform/Streams.h"

int RunFrontEnd(int argc, char** argv, const char* program, const char* usage, const char* help,
                const char* version, int (*run)(const BatchOptions& options)) {
    if (!EnsureStandardDescriptors()) {
        return kSomeNotWritten;
    }
    // A reader of standard error that went away must not end the batch: the files matter
    // more than the messages about them.
    PrepareStandardStreams();
    const std::vector<std::string> words = ProgramArguments(argc, argv);
    std::vector<const char*> arguments;
    for (const std::string& word : words) {
        arguments.push_back(word.c_str());
    }
    const CommandLine line = ParseCommandLine(arguments);
    if (const auto* options = std::get_if<BatchOptions>(&line)) {
        return run(*options);
    }
    if (const auto* error = std::get_if<UsageError>(&line)) {
        return Misuse(program, error->problem);
    }
    if (std::holds_alternative<ShowHelp>(line)) {
        std::printf("%s%s", usage, help);
    } else {
        std::fputs(version, stdout);
    }
    return kSuccess;
}
