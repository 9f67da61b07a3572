// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// The program's arguments after its name, in UTF-8: argv's own bytes on POSIX; on Windows
// the UTF-16 command line converted (argv holds it in the ANSI code page, which loses
// names such as Japanese ones).
std::vector<std::string> ProgramArguments(int argc, char** argv);
