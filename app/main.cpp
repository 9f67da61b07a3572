// SPDX-License-Identifier: MIT
#include "app/Entry.h"
#include "app/HelpAndVersion.h"
#include "convert/platform/StandardDescriptors.h"
#include "vcl/Params.h"

// Answers help or version first; otherwise stores the command line before ApplicationEntry, whose
// window opens what it names.
int main(int argc, char** argv) {
    EnsureStandardDescriptors();
    if (const std::optional<int> status = AnswerHelpOrVersion(argc, argv)) {
        return *status;
    }
    SetCommandLine(argc, argv);
    return ApplicationEntry();
}
