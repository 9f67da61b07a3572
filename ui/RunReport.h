// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "convert/ConvertResult.h"

// The message that ends a run.
struct CompletionMessage {
    std::string text;
    std::string caption;
};

// An entry whose conversion wrote no file, and what became of it.
struct FailedEntry {
    std::string name;
    ConvertResult result;
};

// `wentThrough`: the run was not asked to stop. `failed`: the entries whose conversion wrote
// no file, in list order. A run without failures says only whether it finished or stopped;
// one with failures also names them (the first ten), each on one line with its reason, so
// that none goes unnoticed and the user can tell an empty file from a folder they may not
// write. A name holding control characters or bytes that are not UTF-8 is shown with them
// escaped ("a\nb.moe"), its backslashes doubled, as moe2bmp shows it inside its quotes.
CompletionMessage MakeCompletionMessage(bool wentThrough, const std::vector<FailedEntry>& failed);

// Why a file was not converted, in the window's language: what went wrong and, where the
// system gave one, its reason ("読み取れません：許可がありません").
std::string FailureReason(const ConvertResult& result);
