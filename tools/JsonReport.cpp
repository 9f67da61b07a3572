// SPDX-License-Identifier: MIT
#include "JsonReport.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "convert/Utf8.h"

namespace {

// Writes batch events as JSON lines to a stream, passing each event first to a wrapped text
// report. Object joins members whose values must already be JSON, so strings go through JsonName
// for quotes and escapes, while numbers and null go in bare. Line ends the object with a newline
// and writes it out. Finish comes last, since it writes the summary and flushes the stream.
std::string Escaped(unsigned value) {
    // Holds the six characters and the NUL as long as `value` has at most four hex digits, as with
    // both callers here.
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", value);
    return text;
}

using Members = std::initializer_list<std::pair<std::string_view, std::string>>;

// {"key": value, ...}; the values are JSON already.
std::string Object(Members members) {
    std::string object(1, '{');
    for (const auto& [key, value] : members) {
        // Before the first member the object is just its brace, so a larger size means a comma is
        // due.
        if (object.size() > 1) {
            object.append(", ");
        }
        // Keys are not escaped here, so they must be plain literals.
        object.append(1, '"').append(key).append("\": ").append(value);
    }
    return object.append("}");
}

constexpr const char* kNull = "null";

}  // namespace

std::string JsonName(std::string_view name) {
    std::string json = "\"";
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = ReadUtf8(name.substr(at)).length;
        if (length == 0) {
            json += Escaped(0xDC00 + static_cast<std::uint8_t>(name[at]));
            ++at;
            continue;
        }
        // Testing the first byte is enough: in a multi-byte sequence it is 0x80 or above and
        // matches no escape below.
        const char c = name[at];
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            json += Escaped(static_cast<unsigned char>(c));
        } else {
            json += name.substr(at, length);
        }
        at += length;
    }
    return json + "\"";
}

JsonReport::JsonReport(std::FILE* stream, const FileConversion& conversion, BatchReport& lines,
                       bool dryRun)
    : stream_(stream), conversion_(conversion), lines_(lines), dryRun_(dryRun) {}

void JsonReport::Failed(std::string_view source, std::string_view reason) {
    lines_.Failed(source, reason);
    Line(Object({{"source", JsonName(source)},
                 {"output", kNull},
                 {"status", "\"failed\""},
                 {"reason", JsonName(reason)},
                 {"width", kNull},
                 {"height", kNull}}));
}

void JsonReport::Replaced(std::string_view earlier, std::string_view output,
                          std::string_view later) {
    lines_.Replaced(earlier, output, later);
    Line(Object({{"source", JsonName(earlier)},
                 {"output", JsonName(output)},
                 {"status", "\"replaced-by\""},
                 {"reason", JsonName("its output was replaced by a later file's")},
                 {"by", JsonName(later)},
                 {"width", kNull},
                 {"height", kNull}}));
}

void JsonReport::Written(std::string_view source, std::string_view destination) {
    lines_.Written(source, destination);
    // A dry run does not ask for a size; there, and when the conversion has none to give, width
    // and height become null.
    const std::optional<PictureSize> size =
        dryRun_ ? std::nullopt : conversion_.pictureSize(std::string(source));
    Line(Object({{"source", JsonName(source)},
                 {"output", JsonName(destination)},
                 {"status", dryRun_ ? "\"planned\"" : "\"written\""},
                 {"reason", kNull},
                 {"width", size ? std::to_string(size->width) : kNull},
                 {"height", size ? std::to_string(size->height) : kNull}}));
}

void JsonReport::Kept(std::string_view source, std::string_view destination) {
    lines_.Kept(source, destination);
    Line(Object({{"source", JsonName(source)},
                 {"output", JsonName(destination)},
                 {"status", "\"skipped\""},
                 {"reason", JsonName("exists, left alone")},
                 {"width", kNull},
                 {"height", kNull}}));
}

void JsonReport::FolderMade(std::string_view folder) {
    lines_.FolderMade(folder);
    // As in the text: a plan tells the folders that the files need; a run just makes them.
    if (dryRun_) {
        Line(Object({{"folder", JsonName(folder)}, {"status", "\"to-make\""}}));
    }
}

void JsonReport::Progress(std::size_t finished) {
    lines_.Progress(finished);
}

void JsonReport::Finish(const BatchSummary& summary) {
    lines_.Finish(summary);
    Line(Object({{"summary", Object({{"converted", std::to_string(summary.converted)},
                                     {"failed", std::to_string(summary.failed)},
                                     {"left_alone", std::to_string(summary.leftAlone)}})}}));
    std::fflush(stream_);
}

// Taken by value so that the newline can be added and the whole line handed over in one fwrite.
void JsonReport::Line(std::string object) {
    object += '\n';
    std::fwrite(object.data(), 1, object.size(), stream_);
}
