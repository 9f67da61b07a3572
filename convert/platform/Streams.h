// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "convert/FileAt.h"
#include "convert/platform/IoVec.h"

// Descriptors read or written to their end: standard input and output, pipes, the list of
// --files-from. Errors are the system's numbers, as ConvertResult and ErrorText take them.

// Readies the standard streams for a command-line program, first thing in main: a reader of
// them that went away makes writes fail rather than end the program (SIGPIPE ignored), and
// on Windows they carry bytes unchanged (binary) and the console shows UTF-8.
void PrepareStandardStreams();

// Whether `fd` is a terminal (Windows: a console).
bool IsTerminal(int fd);

// Opens `file` for reading as a stream: the descriptor, or -1 with the system's error in
// `error`. CloseStream closes it.
int OpenStream(const FileAt& file, int& error);
void CloseStream(int fd);

// Reads the next bytes `fd` gives into `into`: how many, 0 at its end, or -1 with the
// system's error in `error`; an interrupted read is retried.
std::int64_t ReadStream(int fd, std::span<std::uint8_t> into, int& error);

// ReadStream that waits at most about `waitMs` milliseconds for a slow writer: kNothingYet
// when none came meanwhile, so that the caller can look whether to go on.
inline constexpr std::int64_t kNothingYet = -2;
std::int64_t ReadStreamWaiting(int fd, std::span<std::uint8_t> into, int waitMs, int& error);

// Writes every piece to `fd` (a stream, or a file written from its start), however the
// system splits the writes: 0 or the system's error. `pieces` is used up.
int WriteStream(int fd, std::span<iovec> pieces);
