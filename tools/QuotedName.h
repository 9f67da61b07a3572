// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// A file name as a terminal or a log may show it: unchanged when it holds only printable
// UTF-8, else in the shell's $'...' form with control characters and invalid bytes
// escaped, so a name can neither forge extra lines nor send the terminal commands. Quoted
// as well when it holds `separator` (" -> " in lines that join two names), so that a
// reader can tell where each name ends.
std::string QuotedName(std::string_view name, std::string_view separator = {});
