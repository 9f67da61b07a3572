// SPDX-License-Identifier: MIT
#include "NameList.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;
// The longest name a system call takes, its ending NUL left out.
constexpr std::size_t kLongestName = PATH_MAX - 1;

}  // namespace

NameList::NameList(int fd, char end, const std::atomic<bool>& stop)
    : fd_(fd), end_(end), stop_(stop), piece_(new char[kPieceBytes]) {}

std::optional<NameList::Entry> NameList::Next() {
    for (;;) {
        if (begin_ == filled_) {
            if (ended_ || !Fill()) {
                if (name_.empty() && !tooLong_) {
                    return std::nullopt;
                }
                ++line_;
                return Finished();  // the last line may lack its end
            }
            continue;
        }
        const char* from = piece_.get() + begin_;
        const std::size_t left = filled_ - begin_;
        const auto* found = static_cast<const char*>(std::memchr(from, end_, left));
        const std::size_t taken = found != nullptr ? static_cast<std::size_t>(found - from) : left;
        if (!tooLong_ && name_.size() + taken <= kLongestName) {
            name_.append(from, taken);
        } else {
            tooLong_ = true;
            name_.clear();
        }
        begin_ += taken;
        if (found == nullptr) {
            continue;
        }
        ++begin_;
        ++line_;
        if (name_.empty() && !tooLong_) {
            continue;  // a blank line, or two NULs in a row
        }
        return Finished();
    }
}

NameList::Entry NameList::Finished() {
    Entry entry;
    const char* kind = end_ == '\0' ? "name " : "line ";
    if (tooLong_) {
        entry.problem = kind + std::to_string(line_) +
                        ": longer than the longest name the system takes (" +
                        std::to_string(kLongestName) + " bytes)";
    } else if (name_.find('\0') != std::string::npos) {
        entry.problem =
            kind + std::to_string(line_) +
            ": names cannot hold a NUL byte (a list of names ending in NUL is read with -0)";
    } else {
        entry.name = std::move(name_);
    }
    name_.clear();
    tooLong_ = false;
    return entry;
}

int NameList::TakeError() {
    const int error = error_;
    error_ = 0;
    return error;
}

// Reads the next piece; waits for a slow writer in short steps so that an interruption is
// seen. False at the end of the list, once stopped and on an error, which all end it (a
// line cut short by the last two is dropped).
bool NameList::Fill() {
    begin_ = filled_ = 0;
    const auto end = [this](int error) {
        ended_ = true;
        error_ = error;
        if (error != 0 || stop_) {
            name_.clear();
            tooLong_ = false;
        }
        return false;
    };
    for (;;) {
        if (stop_) {
            return end(0);
        }
        pollfd ready = {fd_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, 200);
        if (polled < 0 && errno != EINTR) {
            return end(errno);
        }
        if (polled <= 0) {
            continue;
        }
        const ssize_t got = ::read(fd_, piece_.get(), kPieceBytes);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return end(errno);
        }
        if (got == 0) {
            return end(0);
        }
        filled_ = static_cast<std::size_t>(got);
        return true;
    }
}
