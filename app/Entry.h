#pragma once

// The program: the application object, its title, the main window and the message loop.
// An Exception during start-up is shown by the standard exception display and the window never
// runs. Always returns 0, the process's exit code.
int ApplicationEntry();
