// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>

// Calls `each(first, end)` for ranges of indices that together cover those below `count`
// once, on up to `threads` threads (the calling one among them) in no particular order, and
// returns once every call has returned; each range is a run of neighbours, so that a call
// can keep what its indices share. For the command line's files looked at before a batch
// begins: one by one, 20,000 of them took longer than the writing of as many small
// pictures. A thread that cannot be started leaves its share to the others.
void ForEachRange(std::size_t count, unsigned threads,
                  const std::function<void(std::size_t first, std::size_t end)>& each);
