// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string_view>

// What a batch shows: on standard error one line for each file that failed and, when asked
// for (a terminal), a progress line kept below them and erased at the end; with verbose
// output one line on standard output for each file written or left alone.
class StatusLine {
  public:
    // `total` is 0 when the number of files is not known before the end.
    StatusLine(std::FILE* stream, std::size_t total, bool showsProgress,
               std::FILE* verbose = nullptr);

    // `file` is shown quoted where it holds control characters or invalid bytes.
    void Failed(std::string_view file, std::string_view reason);
    // The output of `earlier` was replaced by that of a file later in the batch.
    void Replaced(std::string_view earlier, std::string_view output, std::string_view later);
    void Written(std::string_view source, std::string_view destination);
    void Kept(std::string_view source, std::string_view destination);
    // `finished` files of the batch are done; redrawn only when the percentage changes, or
    // with an unknown total, now and then.
    void Progress(std::size_t finished);
    void Finish();

  private:
    void Line(std::string_view file, std::string_view reason);
    void Draw();
    void Erase();

    std::FILE* stream_;
    std::FILE* verbose_;
    std::size_t total_;
    bool showsProgress_;
    std::size_t finished_ = 0;
    std::size_t drawnPercent_ = 0;
    std::chrono::steady_clock::time_point drawnAt_;
    bool drawn_ = false;
};
