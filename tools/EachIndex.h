// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>

// Calls `each(i)` for every i below `count`, on up to `threads` threads (the calling one
// among them) in no particular order, and returns once every call has returned. For the
// command line's files looked at before a batch begins: one by one, 20,000 of them took
// longer than the writing of as many small pictures. A thread that cannot be started
// leaves its share to the others.
void ForEachIndex(std::size_t count, unsigned threads,
                  const std::function<void(std::size_t)>& each);
