// SPDX-License-Identifier: MIT
#include "vcl/Process.h"

#include <cstdio>
#include <cstdlib>

// Flushes the open C output streams first, since _Exit need not.
void ExitProcess(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
