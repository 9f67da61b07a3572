#include "StatusLine.h"

#include <string>

#include "QuotedName.h"

StatusLine::StatusLine(std::FILE* stream, std::size_t total, bool terminal)
    : stream_(stream), total_(total), showsProgress_(terminal && total > 1) {}

void StatusLine::Failed(std::string_view file, std::string_view reason) {
    const bool redraw = drawn_;
    Erase();
    const std::string name = QuotedName(file);
    std::fprintf(stream_, "moe2bmp: %s: %.*s\n", name.c_str(), static_cast<int>(reason.size()),
                 reason.data());
    if (redraw) {
        Draw();
    }
}

void StatusLine::Progress(std::size_t finished) {
    finished_ = finished;
    if (showsProgress_ && (!drawn_ || finished_ * 100 / total_ != drawnPercent_)) {
        Draw();
    }
}

void StatusLine::Finish() {
    Erase();
}

void StatusLine::Draw() {
    drawnPercent_ = finished_ * 100 / total_;
    std::fprintf(stream_, "\rmoe2bmp: %zu/%zu files (%zu%%)\033[K", finished_, total_,
                 drawnPercent_);
    std::fflush(stream_);
    drawn_ = true;
}

void StatusLine::Erase() {
    if (drawn_) {
        std::fputs("\r\033[K", stream_);
        std::fflush(stream_);
        drawn_ = false;
    }
}
