// SPDX-License-Identifier: MIT
#include "convert/platform/ThreadExit.h"

void PrepareThreadExit() {}
