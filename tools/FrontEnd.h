// SPDX-License-Identifier: MIT
#pragma once

#include "CommandLine.h"

// The entry of a front end of the batch code: makes sure descriptors 0-2 are open, keeps a
// closed standard error from ending the batch, reads the command line and answers --help
// (`usage` then `help`), --version and usage errors as every front end does; a batch goes to
// `run`. Returns the exit status.
int RunFrontEnd(int argc, char** argv, const char* program, const char* usage, const char* help,
                const char* version, int (*run)(const BatchOptions& options));
