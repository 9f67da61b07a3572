#pragma once

#include <string>
#include <vector>

// The message that ends a run.
struct CompletionMessage {
    std::string text;
    std::string caption;
};

// `wentThrough`: the run was not asked to stop. `failed`: the entries whose conversion wrote
// no file, in list order. A run without failures says only whether it finished or stopped;
// one with failures also names them (the first ten) so that none goes unnoticed.
CompletionMessage MakeCompletionMessage(bool wentThrough, const std::vector<std::string>& failed);
