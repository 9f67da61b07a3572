// SPDX-License-Identifier: MIT
#include "MoeInfo.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "BatchCommand.h"
#include "BatchInput.h"
#include "JsonReport.h"
#include "ListFile.h"
#include "QuotedName.h"
#include "convert/MoeFile.h"
#include "convert/MoeName.h"
#include "convert/MoeSurvey.h"
#include "convert/platform/ErrorText.h"

namespace {

// Surveys inputs and prints one line for each, as text or JSON, without converting anything.
// ShowInfo opens the list if one is named, then takes inputs one at a time from an InputStream. A
// good survey goes to Text or Json; an input that arrives with a failure, or whose survey fails,
// goes to Failure. A failure does not stop the loop but changes the exit status.
std::string Text(const std::string& source, const MoeSurvey& survey) {
    std::string line = QuotedName(source) + ": " + std::to_string(survey.header.width) + " x " +
                       std::to_string(survey.header.height) + ", " + std::to_string(survey.codes) +
                       (survey.codes == 1 ? " code, " : " codes, ");
    line += survey.complete ? "complete" : "ends early";
    if (survey.bytesAfter > 0) {
        line += ", " + std::to_string(survey.bytesAfter) + " bytes after the picture";
    }
    return line + ": converts\n";
}

std::string Json(const std::string& source, const MoeSurvey& survey) {
    return "{\"source\": " + JsonName(source) + ", \"status\": \"converts\", \"reason\": null" +
           ", \"width\": " + std::to_string(survey.header.width) +
           ", \"height\": " + std::to_string(survey.header.height) +
           ", \"codes\": " + std::to_string(survey.codes) +
           ", \"ends_early\": " + (survey.complete ? "false" : "true") +
           ", \"bytes_after\": " + std::to_string(survey.bytesAfter) + "}\n";
}

// The JSON form has the same keys in the same order as Json's, with null for what is unknown, so a
// reader can rely on one shape.
std::string Failure(const std::string& source, const std::string& reason, bool json) {
    if (json) {
        return "{\"source\": " + JsonName(source) +
               ", \"status\": \"failed\", \"reason\": " + JsonName(reason) +
               ", \"width\": null, \"height\": null, \"codes\": null, \"ends_early\": null"
               ", \"bytes_after\": null}\n";
    }
    return QuotedName(source) + ": " + reason + "\n";
}

// A FILE of "-" is standard input, as for a conversion.
ConvertResult Survey(const BatchInput& input, MoeSurvey& survey) {
    if (input.known && input.source.path == "-") {
        return SurveyMoeStream(0, survey);
    }
    return SurveyMoeFile(input.source.path, survey);
}

}  // namespace

int ShowInfo(const BatchOptions& options) {
    // Declared before `inputs` and so destroyed after it, which keeps the descriptor open while
    // names are read from it. Without --files-from it stays unopened and Get() gives -1.
    ListFile list;
    if (int error = 0; options.filesFrom && !list.Open(*options.filesFrom, error)) {
        return Misuse("moe2bmp", "--files-from " + QuotedName(PathText(*options.filesFrom)) + ": " +
                                     ErrorText(error));
    }
    // InputStream needs a stop flag; this one is const and stays false, so it does not cut the
    // walk short.
    const std::atomic<bool> never{false};
    InputStream inputs(options, IsMoeFileName, list.Get(), never);
    bool allConvert = true;
    while (std::optional<BatchInput> input = inputs.Next()) {
        const std::string& source = input->source.path;
        std::string line;
        MoeSurvey survey;
        ConvertResult result;
        if (!input->failure.empty()) {
            line = Failure(source, input->failure, options.json);
        } else if (result = Survey(*input, survey); !result.Ok()) {
            line = Failure(source, Describe(result), options.json);
        } else {
            line = options.json ? Json(source, survey) : Text(source, survey);
        }
        // An input with a failure skips Survey and leaves `result` at its default, so `failure`
        // has to be tested as well.
        allConvert = allConvert && input->failure.empty() && result.Ok();
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return allConvert ? kSuccess : kSomeNotWritten;
}
