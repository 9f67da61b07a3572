// SPDX-License-Identifier: MIT
#include "JsonReport.h"

#include <cstdint>
#include <cstdio>

#include "convert/Utf8.h"

namespace {

std::string Escaped(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", value);
    return text;
}

std::string Member(std::string_view key, const std::string& value) {
    return "\"" + std::string(key) + "\": " + value;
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
    Object(Member("source", JsonName(source)) + ", " + Member("output", kNull) + ", " +
           Member("status", "\"failed\"") + ", " + Member("reason", JsonName(reason)) + ", " +
           Member("width", kNull) + ", " + Member("height", kNull));
}

void JsonReport::Replaced(std::string_view earlier, std::string_view output,
                          std::string_view later) {
    lines_.Replaced(earlier, output, later);
    Object(Member("source", JsonName(earlier)) + ", " + Member("output", JsonName(output)) + ", " +
           Member("status", "\"replaced-by\"") + ", " +
           Member("reason", JsonName("its output was replaced by a later file's")) + ", " +
           Member("by", JsonName(later)) + ", " + Member("width", kNull) + ", " +
           Member("height", kNull));
}

void JsonReport::Written(std::string_view source, std::string_view destination) {
    lines_.Written(source, destination);
    const std::optional<PictureSize> size =
        dryRun_ ? std::nullopt : conversion_.pictureSize(std::string(source));
    Object(Member("source", JsonName(source)) + ", " + Member("output", JsonName(destination)) +
           ", " + Member("status", dryRun_ ? "\"planned\"" : "\"written\"") + ", " +
           Member("reason", kNull) + ", " +
           Member("width", size ? std::to_string(size->width) : kNull) + ", " +
           Member("height", size ? std::to_string(size->height) : kNull));
}

void JsonReport::Kept(std::string_view source, std::string_view destination) {
    lines_.Kept(source, destination);
    Object(Member("source", JsonName(source)) + ", " + Member("output", JsonName(destination)) +
           ", " + Member("status", "\"skipped\"") + ", " +
           Member("reason", JsonName("exists, left alone")) + ", " + Member("width", kNull) + ", " +
           Member("height", kNull));
}

void JsonReport::FolderMade(std::string_view folder) {
    lines_.FolderMade(folder);
}

void JsonReport::Progress(std::size_t finished) {
    lines_.Progress(finished);
}

void JsonReport::Finish(const BatchSummary& summary) {
    lines_.Finish(summary);
    Object(Member("summary", "{" + Member("converted", std::to_string(summary.converted)) + ", " +
                                 Member("failed", std::to_string(summary.failed)) + ", " +
                                 Member("left_alone", std::to_string(summary.leftAlone)) + "}"));
    std::fflush(stream_);
}

void JsonReport::Object(const std::string& members) {
    const std::string line = "{" + members + "}\n";
    std::fwrite(line.data(), 1, line.size(), stream_);
}
