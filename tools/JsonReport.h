// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "BatchReport.h"
#include "FileConversion.h"

// A JSON string for a file name, lossless for any bytes: valid UTF-8 as itself (with JSON's
// escapes), each byte that is not part of valid UTF-8 as the lone surrogate \udcXX (XX its
// value), as Python's "surrogateescape" reads and writes file names; os.fsencode gives the
// bytes back.
std::string JsonName(std::string_view name);

// The batch as JSON lines on `stream`: one object per file in the batch's order,
//   {"source": …, "output": …, "status": "written" | "failed" | "skipped" | "replaced-by"
//    | "planned", "reason": …, "width": …, "height": …}
// ("output", "reason", "width" and "height" null where they do not apply; "planned" in a
// dry run), and a last object {"summary": {"converted": N, "failed": N, "left_alone": N}}.
// A dry run tells each folder it would make as {"folder": …, "status": "to-make"}, just
// before the first file's object that goes into it, where the text has "make folder".
// A file whose output a later file replaces has had its "written" object already: it gets
// a second one, "replaced-by", with "by" naming the later file, just before that file's.
// Failure lines still go to `lines` (standard error).
class JsonReport : public BatchReport {
  public:
    JsonReport(std::FILE* stream, const FileConversion& conversion, BatchReport& lines,
               bool dryRun);

    void Failed(std::string_view source, std::string_view reason) override;
    void Replaced(std::string_view earlier, std::string_view output,
                  std::string_view later) override;
    void Written(std::string_view source, std::string_view destination) override;
    void Kept(std::string_view source, std::string_view destination) override;
    void FolderMade(std::string_view folder) override;
    void Progress(std::size_t finished) override;
    void Finish(const BatchSummary& summary) override;

  private:
    void Line(std::string object);

    std::FILE* stream_;
    const FileConversion& conversion_;
    BatchReport& lines_;
    bool dryRun_;
};
