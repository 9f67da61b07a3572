// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "BatchReport.h"

// How a batch is shown as text.
struct StatusLook {
    bool progress = false;  // a progress line, kept below the failure lines (a terminal)
    bool escapes = true;    // the terminal takes escape sequences (TERM is neither unset nor dumb)
    std::FILE* verbose = nullptr;  // not null: a line there for each file written or left alone
    bool dryRun = false;           // the lines say what would be done
};

// What a batch shows: on standard error one line for each file that failed and, when asked
// for, a progress line erased at the end; with verbose output one line on standard output
// for each file written or left alone ("SOURCE -> OUTPUT", names quoted where they hold
// " -> ", control characters or invalid bytes), then one summary line.
class StatusLine : public BatchReport {
  public:
    // `total` is 0 when the number of files is not known before the end.
    StatusLine(std::string program, std::FILE* stream, std::size_t total, StatusLook look);

    void Failed(std::string_view file, std::string_view reason) override;
    void Replaced(std::string_view earlier, std::string_view output,
                  std::string_view later) override;
    void Written(std::string_view source, std::string_view destination) override;
    void Kept(std::string_view source, std::string_view destination) override;
    void FolderMade(std::string_view folder) override;
    // Redrawn only when the percentage changes, or with an unknown total, now and then.
    void Progress(std::size_t finished) override;
    void Finish(const BatchSummary& summary) override;

  private:
    void Verbose(const std::string& line);
    void Line(std::string_view file, std::string_view reason);
    void Draw();
    void Erase();

    std::string program_;
    std::FILE* stream_;
    std::size_t total_;
    StatusLook look_;
    std::size_t finished_ = 0;
    std::size_t drawnPercent_ = 0;
    std::size_t drawnLength_ = 0;
    std::chrono::steady_clock::time_point drawnAt_;
    bool drawn_ = false;
};
