#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

// What a batch shows on standard error: one line for each file that failed and, when the
// stream is a terminal and the batch has more than one file, a progress line kept below
// them and erased at the end.
class StatusLine {
  public:
    StatusLine(std::FILE* stream, std::size_t total, bool terminal);

    // `file` is shown quoted where it holds control characters or invalid bytes.
    void Failed(std::string_view file, std::string_view reason);
    // `finished` files of the batch are done; redrawn only when the percentage changes.
    void Progress(std::size_t finished);
    void Finish();

  private:
    void Draw();
    void Erase();

    std::FILE* stream_;
    std::size_t total_;
    bool showsProgress_;
    std::size_t finished_ = 0;
    std::size_t drawnPercent_ = 0;
    bool drawn_ = false;
};
