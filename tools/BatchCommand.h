// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "CommandLine.h"
#include "FileConversion.h"

inline constexpr int kSuccess = 0;
inline constexpr int kSomeNotWritten = 1;
inline constexpr int kUsageError = 2;

// Prints the usage error `problem` as `program` does and returns the status for it.
int Misuse(const std::string& program, const std::string& problem);

// The batch of a front end, as the command line asks for it (a conversion or a dry run):
// checks what the command line names, runs it and returns the exit status: 0 when every
// file was converted or left alone, 1 when some were not, 2 for a usage error.
int RunBatchCommand(const FileConversion& conversion, const BatchOptions& options);
