// SPDX-License-Identifier: MIT
#include "convert/platform/StandardDescriptors.h"

#include <fcntl.h>
#include <io.h>

bool EnsureStandardDescriptors() noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        // -1: the number is free. (-2 is a number in use without a console behind it.)
        if (_get_osfhandle(fd) != -1) {
            continue;
        }
        // The C runtime hands out the lowest free number too: this one.
        const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (opened != fd) {
            if (opened >= 0) {
                _close(opened);
            }
            return false;
        }
    }
    return true;
}
