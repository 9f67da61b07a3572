// SPDX-License-Identifier: MIT
#pragma once

// Makes sure descriptors 0, 1 and 2 are open, on /dev/null where one was closed, so that
// no file the program opens takes their numbers: a message meant for standard error must
// never land in a user's file. Call first thing in main; false if one could not be opened.
bool EnsureStandardDescriptors() noexcept;
