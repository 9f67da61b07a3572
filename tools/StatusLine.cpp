// SPDX-License-Identifier: MIT
#include "StatusLine.h"

#include <string>

#include "QuotedName.h"

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

void Print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

StatusLine::StatusLine(std::FILE* stream, std::size_t total, bool showsProgress, std::FILE* verbose)
    : stream_(stream), verbose_(verbose), total_(total), showsProgress_(showsProgress) {}

void StatusLine::Failed(std::string_view file, std::string_view reason) {
    Line(file, reason);
}

void StatusLine::Replaced(std::string_view earlier, std::string_view output,
                          std::string_view later) {
    Line(earlier, "its output " + QuotedName(output) + " was replaced by " + QuotedName(later));
}

void StatusLine::Written(std::string_view source, std::string_view destination) {
    if (verbose_ != nullptr) {
        Print(verbose_, QuotedName(source) + " -> " + QuotedName(destination) + "\n");
    }
}

void StatusLine::Kept(std::string_view source, std::string_view destination) {
    if (verbose_ != nullptr) {
        Print(verbose_,
              QuotedName(source) + " -> " + QuotedName(destination) + " (exists, left alone)\n");
    }
}

void StatusLine::Line(std::string_view file, std::string_view reason) {
    if (verbose_ != nullptr) {
        std::fflush(verbose_);  // in order when both streams go to one file
    }
    const bool redraw = drawn_;
    Erase();
    Print(stream_, "moe2bmp: " + QuotedName(file) + ": " + std::string(reason) + "\n");
    if (redraw) {
        Draw();
    }
}

void StatusLine::Progress(std::size_t finished) {
    finished_ = finished;
    if (!showsProgress_) {
        return;
    }
    if (total_ > 0 ? !drawn_ || finished_ * 100 / total_ != drawnPercent_
                   : !drawn_ || std::chrono::steady_clock::now() - drawnAt_ >= kRedrawEvery) {
        Draw();
    }
}

void StatusLine::Finish() {
    Erase();
    if (verbose_ != nullptr) {
        std::fflush(verbose_);
    }
}

void StatusLine::Draw() {
    if (total_ > 0) {
        drawnPercent_ = finished_ * 100 / total_;
        std::fprintf(stream_, "\rmoe2bmp: %zu/%zu files (%zu%%)\033[K", finished_, total_,
                     drawnPercent_);
    } else {
        std::fprintf(stream_, "\rmoe2bmp: %zu files\033[K", finished_);
    }
    std::fflush(stream_);
    drawnAt_ = std::chrono::steady_clock::now();
    drawn_ = true;
}

void StatusLine::Erase() {
    if (drawn_) {
        std::fputs("\r\033[K", stream_);
        std::fflush(stream_);
        drawn_ = false;
    }
}
