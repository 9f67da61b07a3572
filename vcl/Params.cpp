// SPDX-License-Identifier: MIT
#include "vcl/Params.h"

#include <utility>

namespace {
// Holds the program at index 0 and its arguments after it, so three entries give a ParamCount of
// 2. While it is empty the count is 0, not -1.
std::vector<std::string> commandLine;
}  // namespace

int ParamCount() {
    return commandLine.empty() ? 0 : static_cast<int>(commandLine.size()) - 1;
}

std::string ParamStr(int index) {
    if (index < 0 || index >= static_cast<int>(commandLine.size())) {
        return {};
    }
    return commandLine[static_cast<std::size_t>(index)];
}

void SetCommandLine(std::vector<std::string> arguments) {
    commandLine = std::move(arguments);
}

void SetCommandLine(int argc, const char* const* argv) {
    SetCommandLine(std::vector<std::string>(argv, argv + argc));
}
