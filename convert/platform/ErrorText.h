// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The system's own words in English for an error number of this platform's file calls
// (errno on POSIX, GetLastError's code on Windows), without a closing period or line
// break: "No space left on device"; "Unknown error N" where the system has no text for it.
std::string ErrorText(int error);
