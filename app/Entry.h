// SPDX-License-Identifier: MIT
#pragma once

// The program: the application object, its title, desktop entry and icon, the main window
// (which opens what the command line names, vcl/Params.h) and the message loop.
// An Exception during start-up is shown by the standard exception display and the window never
// runs. Always returns 0, the process's exit code.
int ApplicationEntry();
