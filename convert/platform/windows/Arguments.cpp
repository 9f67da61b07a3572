// SPDX-License-Identifier: MIT
#include "convert/platform/Arguments.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "convert/platform/windows/Utf16.h"

// Ignores its parameters and splits the process's UTF-16 command line instead, returning the words
// after the program name as UTF-8.
std::vector<std::string> ProgramArguments(int, char**) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; words != nullptr && i < count; ++i) {
        arguments.push_back(Utf8FromUtf16(words[i]));
    }
    // The array and its words are one block, freed together.
    LocalFree(words);
    return arguments;
}
