// SPDX-License-Identifier: MIT
#include "StatusLine.h"

#include <algorithm>
#include <string>

#include "QuotedName.h"

namespace {

// Prints a batch's messages around one progress line that is redrawn in place. Failures and
// replacements go through Line, which takes the progress line away, prints, and draws it again;
// verbose lines go to their own stream and leave it alone. Draw and Erase share drawn_ and
// drawnLength_, which say whether a line is showing and how many columns to blank. Finish comes
// last, since it erases the line for good.
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr std::string_view kArrow = " -> ";

void Print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Both names are quoted against the arrow, so the only bare " -> " in the line is the one that
// joins them.
std::string Joined(std::string_view source, std::string_view destination) {
    return QuotedName(source, kArrow) + std::string(kArrow) + QuotedName(destination, kArrow);
}

}  // namespace

StatusLine::StatusLine(std::string program, std::FILE* stream, std::size_t total, StatusLook look)
    : program_(std::move(program)), stream_(stream), total_(total), look_(look) {}

void StatusLine::Failed(std::string_view file, std::string_view reason) {
    Line(file, reason);
}

void StatusLine::Replaced(std::string_view earlier, std::string_view output,
                          std::string_view later) {
    Line(earlier, "its output " + QuotedName(output) +
                      (look_.dryRun ? " would be replaced by " : " was replaced by ") +
                      QuotedName(later));
}

void StatusLine::Written(std::string_view source, std::string_view destination) {
    Verbose(Joined(source, destination) + "\n");
}

void StatusLine::Kept(std::string_view source, std::string_view destination) {
    Verbose(Joined(source, destination) + " (exists, left alone)\n");
}

// Prints in a dry run only; in a real run a folder made gets no line.
void StatusLine::FolderMade(std::string_view folder) {
    if (look_.dryRun) {
        Verbose("make folder " + QuotedName(folder) + "\n");
    }
}

void StatusLine::Verbose(const std::string& line) {
    if (look_.verbose != nullptr) {
        Print(look_.verbose, line);
    }
}

void StatusLine::Line(std::string_view file, std::string_view reason) {
    if (look_.verbose != nullptr) {
        std::fflush(look_.verbose);  // in order when both streams go to one file
    }
    // Erase clears drawn_, so whether a line was showing has to be noted before it.
    const bool redraw = drawn_;
    Erase();
    Print(stream_, program_ + ": " + QuotedName(file) + ": " + std::string(reason) + "\n");
    if (redraw) {
        Draw();
    }
}

void StatusLine::Progress(std::size_t finished) {
    finished_ = finished;
    if (!look_.progress) {
        return;
    }
    // With a total of 300, 3 to 5 finished files all give 1%, and the next redraw comes at 6.
    // Without a total the clock decides, and drawn_ is tested first because drawnAt_ means nothing
    // before the first Draw.
    if (total_ > 0 ? !drawn_ || finished_ * 100 / total_ != drawnPercent_
                   : !drawn_ || std::chrono::steady_clock::now() - drawnAt_ >= kRedrawEvery) {
        Draw();
    }
}

void StatusLine::Finish(const BatchSummary& summary) {
    Erase();
    if (look_.dryRun) {
        Verbose(std::to_string(summary.converted) + " to convert, " +
                std::to_string(summary.failed) + " to fail, " + std::to_string(summary.leftAlone) +
                " to leave alone (dry run)\n");
    } else {
        Verbose(std::to_string(summary.converted) + " converted, " +
                std::to_string(summary.failed) + " failed, " + std::to_string(summary.leftAlone) +
                " left alone\n");
    }
    if (look_.verbose != nullptr) {
        std::fflush(look_.verbose);
    }
}

void StatusLine::Draw() {
    std::string text = program_ + ": " + std::to_string(finished_);
    if (total_ > 0) {
        drawnPercent_ = finished_ * 100 / total_;
        text.append("/")
            .append(std::to_string(total_))
            .append(" files (")
            .append(std::to_string(drawnPercent_))
            .append("%)");
    } else {
        text += " files";
    }
    // Without escape sequences a shorter line is cleared with spaces.
    const std::size_t length = text.size();
    if (look_.escapes) {
        text += "\033[K";
    } else if (length < drawnLength_) {
        // Going from 24 columns to 20 adds 4 spaces, which cover the old tail.
        text.append(drawnLength_ - length, ' ');
    }
    Print(stream_, "\r" + text);
    std::fflush(stream_);
    // Keeps the widest length since the last Erase, because the padding has left the cursor that
    // far right.
    drawnLength_ = std::max(length, drawnLength_);
    drawnAt_ = std::chrono::steady_clock::now();
    drawn_ = true;
}

void StatusLine::Erase() {
    if (drawn_) {
        // Returns to the column start, overwrites the text with spaces, and returns again so that
        // the next output begins at the left edge.
        std::string blank(1, '\r');
        blank.append(drawnLength_, ' ').append("\r");
        Print(stream_, look_.escapes ? "\r\033[K" : blank);
        std::fflush(stream_);
        drawn_ = false;
        drawnLength_ = 0;
    }
}
