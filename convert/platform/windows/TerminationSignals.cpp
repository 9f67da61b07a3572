// SPDX-License-Identifier: MIT
#include "convert/platform/TerminationSignals.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<void (*)(int)> caught{nullptr};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    void (*const handler)(int) = caught.load();
    if (handler == nullptr) {
        return FALSE;
    }
    switch (event) {
        case CTRL_C_EVENT:
            handler(SIGINT);
            return TRUE;
        case CTRL_BREAK_EVENT:
            handler(SIGBREAK);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            handler(SIGTERM);
            // The system ends the process as soon as this returns: it waits here instead,
            // for the program to give up its files and end itself.
            Sleep(INFINITE);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void CatchTerminationSignals(void (*handler)(int signal)) {
    caught = handler;
    // Ctrl+C ignored for the console's processes (started with CREATE_NEW_PROCESS_GROUP,
    // `start /b`) stays ignored: the flag that says so is kept as it is.
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void EndByTerminationSignal(int) {
    // What a process that Ctrl+C ends unhandled gives its console.
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}
