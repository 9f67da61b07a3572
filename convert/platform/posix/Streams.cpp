// SPDX-License-Identifier: MIT
#include "convert/platform/Streams.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

// Wraps reads and writes on plain descriptors, with errors handed back as errno values. Ignoring
// SIGPIPE here lets a write to a closed pipe fail with EPIPE in WriteStream instead of ending the
// process.
void PrepareStandardStreams() {
    ::signal(SIGPIPE, SIG_IGN);
}

bool IsTerminal(int fd) {
    return ::isatty(fd) == 1;
}

int OpenStream(const FileAt& file, int& error) {
    const int fd = ::openat(file.Folder(), file.Name().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
    }
    return fd;
}

void CloseStream(int fd) {
    ::close(fd);
}

// Returns what one read gives, which may be less than asked; 0 is the end of the stream.
std::int64_t ReadStream(int fd, std::span<std::uint8_t> into, int& error) {
    for (;;) {
        const ssize_t n = ::read(fd, into.data(), into.size());
        if (n >= 0) {
            return n;
        }
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

// Waits up to waitMs for input. kNothingYet stands for a timeout or an interruption and is
// distinct from 0, the end of the stream.
std::int64_t ReadStreamWaiting(int fd, std::span<std::uint8_t> into, int waitMs, int& error) {
    pollfd ready = {fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, waitMs);
    if (polled < 0 && errno != EINTR) {
        error = errno;
        return -1;
    }
    if (polled <= 0) {
        return kNothingYet;
    }
    const ssize_t got = ::read(fd, into.data(), into.size());
    if (got < 0) {
        // Even after poll reports input, a read can be interrupted or find nothing on a
        // non-blocking descriptor.
        if (errno == EINTR || errno == EAGAIN) {
            return kNothingYet;
        }
        error = errno;
        return -1;
    }
    return got;
}

// Writes all pieces or returns the error. The entries of `pieces` are changed on the way, so the
// caller cannot use them again as they were.
int WriteStream(int fd, std::span<iovec> pieces) {
    std::size_t first = 0;
    while (first < pieces.size()) {
        // One writev takes at most IOV_MAX pieces; a longer list goes out over several rounds.
        const ssize_t wrote =
            ::writev(fd, pieces.data() + first,
                     static_cast<int>(std::min<std::size_t>(pieces.size() - first, IOV_MAX)));
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        auto left = static_cast<std::size_t>(wrote);
        // Steps past finished and empty pieces. With lengths 10, 0 and 20 and 15 bytes written,
        // `left` drops to 5 at the third piece, which then starts 5 bytes further on with 15 to
        // go.
        while (first < pieces.size() && left >= pieces[first].iov_len) {
            left -= pieces[first++].iov_len;
        }
        if (left > 0) {
            pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + left;
            pieces[first].iov_len -= left;
        } else if (wrote == 0 && first < pieces.size()) {
            return EIO;  // no progress and no error: give up rather than spin
        }
    }
    return 0;
}
