// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace moetest {

enum class Stderr { File, Terminal };

struct Moe2BmpRun {
    int status = -1;  // the exit status; 128 + the signal's number when one ended it
    std::string out;
    std::string err;  // with a terminal: every byte the terminal received
};

// The BMP file that the window's run writes for `source`, made in the folder `scratch`;
// empty when it writes none.
std::vector<std::uint8_t> ReferenceBmp(const std::filesystem::path& source,
                                       const std::filesystem::path& scratch);

// Runs the built moe2bmp with `args` in `folder` as a child process and waits for it.
// `beforeExec` runs in the child, for limits, streams and environment of its own; with a
// terminal, TERM is xterm unless it changes it.
Moe2BmpRun RunMoe2Bmp(const std::vector<std::string>& args, const std::filesystem::path& folder,
                      Stderr stderrTo = Stderr::File, const std::function<void()>& beforeExec = {});

// The status of a child that could not bind a folder, whose test is then skipped for
// kNoBindMountHere.
inline constexpr int kNoBindMount = 77;
inline constexpr const char* kNoBindMountHere =
    "no bind mounts here (they need root in a mount namespace of its own)";

// For `beforeExec`: standard input read from `file`, the one thing run before the program
// that Windows has too (RunMoe2Bmp gives it the file itself there).
struct StdinFrom {
    std::filesystem::path file;
    void operator()() const;
};

// Why a test that gives the child a terminal (Stderr::Terminal) is skipped on Windows.
inline constexpr const char* kNoTerminalHere =
    "Windows gives a child no terminal to read back (a console is drawn, not a stream of bytes)";

// For `beforeExec`: the folder `from` bound onto the folder `onto` in a mount namespace of
// the child's own, so the mount goes with it; the child ends with kNoBindMount where the
// system allows none.
std::function<void()> BindMount(const std::filesystem::path& from,
                                const std::filesystem::path& onto);

}  // namespace moetest
