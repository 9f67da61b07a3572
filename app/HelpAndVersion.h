// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

// `bmpconv --help` and `bmpconv --version`, answered on stdout without a window, so they work
// where no display is. Only a first argument that is exactly one of them counts: any other
// argument is a path for the window.
// Returns the exit status when it answered one: 0, or 1 when stdout could not take the answer
// (said on stderr); nothing when the window is to open.
std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv);
