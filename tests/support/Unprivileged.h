// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace moetest {

// Runs `body` in a child process as the user nobody when the tests run as root, whom a
// user's protections do not bind, else as the current user. Returns the child's exit
// status (`body`'s result), or -1 when it could not run.
int RunUnprivileged(const std::function<int()>& body);

}  // namespace moetest
