// SPDX-License-Identifier: MIT
#pragma once

#include "CommandLine.h"

// moe2bmp --info: for each input (walked as a conversion's, -r and --files-from included)
// one line on standard output, or one JSON object with --json, telling what the file holds
// and what a conversion would report; writes nothing. The exit status is a conversion's.
int ShowInfo(const BatchOptions& options);
