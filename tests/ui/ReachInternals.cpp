// SPDX-License-Identifier: MIT
// Compiled as the window's code is, this must fail: the layer's internals are its own.
#include "vcl/internal/Widgets.h"
