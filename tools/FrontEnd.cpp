// SPDX-License-Identifier: MIT
#include "FrontEnd.h"

#include <signal.h>

#include <cstdio>
#include <variant>

#include "BatchCommand.h"
#include "convert/platform/StandardDescriptors.h"

int RunFrontEnd(int argc, char** argv, const char* program, const char* usage, const char* help,
                const char* version, int (*run)(const BatchOptions& options)) {
    if (!EnsureStandardDescriptors()) {
        return kSomeNotWritten;
    }
    // A reader of standard error that went away must not end the batch: the files matter
    // more than the messages about them.
    ::signal(SIGPIPE, SIG_IGN);
    const int programName = argc > 0 ? 1 : 0;
    const CommandLine line = ParseCommandLine({argv + programName, argv + argc});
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
