// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

// The names of a list (--files-from), one at a time, read a piece at a time, so that the
// memory is one piece and one name whatever the length of the list or of its lines: a
// line longer than the longest path the system takes is refused as such, without being
// held whole.
class NameList {
  public:
    // Reads the descriptor `fd` (which stays the caller's), names ending in `end`. Once
    // `stop` is set the list is read no further, even while it waits for a writer (a pipe).
    NameList(int fd, char end, const std::atomic<bool>& stop);

    struct Entry {
        std::string name;
        std::string problem;  // not empty: no name to use, only this to say about the line
    };
    // The next line, blank ones passed over; none at the end of the list, once stopped,
    // and on a read error (TakeError).
    std::optional<Entry> Next();
    // Why the list stopped early, once; 0 when it did not.
    int TakeError();

  private:
    bool Fill();
    Entry Finished();

    int fd_;
    char end_;
    const std::atomic<bool>& stop_;
    std::unique_ptr<char[]> piece_;
    std::size_t begin_ = 0;  // piece_[begin_, end_) not yet taken
    std::size_t filled_ = 0;
    std::string name_;  // the line so far, up to the longest name
    bool tooLong_ = false;
    std::size_t line_ = 0;  // lines ended so far
    bool ended_ = false;
    int error_ = 0;
};
