// SPDX-License-Identifier: MIT
#include "NameList.h"

#include <cstring>

#include "convert/platform/PathSeparator.h"
#include "convert/platform/Streams.h"

namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;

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
        if (!tooLong_ && name_.size() + taken <= kLongestPath) {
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
                        std::to_string(kLongestPath) + " bytes)";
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
        int error = 0;
        const std::int64_t got = ReadStreamWaiting(
            fd_, {reinterpret_cast<std::uint8_t*>(piece_.get()), kPieceBytes}, 200, error);
        if (got == kNothingYet) {
            continue;
        }
        if (got < 0) {
            return end(error);
        }
        if (got == 0) {
            return end(0);
        }
        filled_ = static_cast<std::size_t>(got);
        return true;
    }
}
