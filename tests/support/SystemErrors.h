// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>

namespace moetest {

// The system's error numbers that the tests expect in results and messages: errno values on
// POSIX, GetLastError's codes on Windows (by number: windows.h would rename functions such
// as ReplaceFile).
#ifdef _WIN32
inline constexpr int kNoSuchFile = 2;    // ERROR_FILE_NOT_FOUND
inline constexpr int kNoSuchFolder = 3;  // ERROR_PATH_NOT_FOUND
// A folder where a file is to replace: ReplaceFile's Windows side says the name is taken.
inline constexpr int kIsAFolder = 183;     // ERROR_ALREADY_EXISTS
inline constexpr int kNotAFolder = 267;    // ERROR_DIRECTORY
inline constexpr int kBadName = 123;       // ERROR_INVALID_NAME: a line break in it, say
inline constexpr int kAlreadyThere = 183;  // ERROR_ALREADY_EXISTS
inline constexpr int kFileOnTheWay = 3;    // ERROR_PATH_NOT_FOUND: "file/x"
#else
inline constexpr int kNoSuchFile = ENOENT;
inline constexpr int kNoSuchFolder = ENOENT;
inline constexpr int kIsAFolder = EISDIR;
inline constexpr int kNotAFolder = ENOTDIR;
inline constexpr int kBadName = ENOENT;  // any bytes make a name: just none of that name
inline constexpr int kAlreadyThere = EEXIST;
inline constexpr int kFileOnTheWay = ENOTDIR;
#endif

}  // namespace moetest
