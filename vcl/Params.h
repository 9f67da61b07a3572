// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// The program's command line, as the entry point received it. ParamStr(0) is the program,
// ParamStr(1) to ParamStr(ParamCount()) its arguments, each the bytes it was given; an index
// outside them gives "". Empty until SetCommandLine.
int ParamCount();
std::string ParamStr(int index);

// Called by main with its arguments (tests pass a command line of their own).
void SetCommandLine(std::vector<std::string> arguments);
void SetCommandLine(int argc, const char* const* argv);
