// SPDX-License-Identifier: MIT
#include "convert/platform/Streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>

#include "convert/platform/windows/Utf16.h"

namespace {

HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

}  // namespace

void PrepareStandardStreams() {
    // The C runtime's text mode would make every "\n" of a BMP file on standard output
    // "\r\n"; messages are written in UTF-8, which the console then shows as such.
    for (const int fd : {0, 1, 2}) {
        _setmode(fd, _O_BINARY);
    }
    SetConsoleOutputCP(CP_UTF8);
}

bool IsTerminal(int fd) {
    DWORD mode = 0;
    return GetConsoleMode(HandleOf(fd), &mode) != 0;  // NUL is a character device, no console
}

int OpenStream(const FileAt& file, int& error) {
    const HANDLE handle = CreateFileW(WindowsPath(file.path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(GetLastError());
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        error = ERROR_TOO_MANY_OPEN_FILES;
        CloseHandle(handle);
    }
    return fd;
}

void CloseStream(int fd) {
    _close(fd);
}

std::int64_t ReadStream(int fd, std::span<std::uint8_t> into, int& error) {
    const HANDLE stream = HandleOf(fd);
    for (;;) {
        DWORD n = 0;
        const auto wanted = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1 << 30));
        if (ReadFile(stream, into.data(), wanted, &n, nullptr)) {
            return n;
        }
        const DWORD failure = GetLastError();
        if (failure == ERROR_BROKEN_PIPE || failure == ERROR_HANDLE_EOF) {
            return 0;  // the writer has closed its end
        }
        if (failure != ERROR_OPERATION_ABORTED) {  // a console read that Ctrl+C broke off
            error = static_cast<int>(failure);
            return -1;
        }
    }
}

std::int64_t ReadStreamWaiting(int fd, std::span<std::uint8_t> into, int waitMs, int& error) {
    // Only a pipe makes a reader wait for its writer; it says how much is there to read.
    const HANDLE stream = HandleOf(fd);
    if (GetFileType(stream) == FILE_TYPE_PIPE) {
        DWORD available = 0;
        if (!PeekNamedPipe(stream, nullptr, 0, nullptr, &available, nullptr)) {
            const DWORD failure = GetLastError();
            if (failure == ERROR_BROKEN_PIPE) {
                return 0;
            }
            error = static_cast<int>(failure);
            return -1;
        }
        if (available == 0) {
            Sleep(static_cast<DWORD>(std::min(waitMs, 20)));
            return kNothingYet;
        }
        into = into.first(std::min<std::size_t>(into.size(), available));
    }
    return ReadStream(fd, into, error);
}

int WriteStream(int fd, std::span<iovec> pieces) {
    const HANDLE stream = HandleOf(fd);
    for (const iovec& piece : pieces) {
        const auto* from = static_cast<const char*>(piece.iov_base);
        for (std::size_t done = 0; done < piece.iov_len;) {
            const auto wanted =
                static_cast<DWORD>(std::min<std::size_t>(piece.iov_len - done, 1 << 30));
            DWORD wrote = 0;
            if (!WriteFile(stream, from + done, wanted, &wrote, nullptr)) {
                return static_cast<int>(GetLastError());
            }
            if (wrote == 0) {
                return ERROR_WRITE_FAULT;  // no progress and no error: give up rather than spin
            }
            done += wrote;
        }
    }
    return 0;
}
