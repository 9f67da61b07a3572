// SPDX-License-Identifier: MIT
#pragma once

// The buffers of one write, as `struct iovec { void* iov_base; std::size_t iov_len; }`:
// POSIX's own where the system has it, the same two members where it has none (Windows).
#if __has_include(<sys/uio.h>)
#include <sys/uio.h>
#else
#include <cstddef>

struct iovec {
    void* iov_base;
    std::size_t iov_len;
};
#endif
