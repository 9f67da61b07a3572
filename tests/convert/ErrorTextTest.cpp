// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include <string>

#include "convert/platform/ErrorText.h"

namespace {

// The words are the system's own (wine words them differently from Windows): checked is
// what the program makes of them, a phrase to follow "cannot open the file: ".
#ifdef _WIN32
constexpr int kErrors[] = {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_DISK_FULL,
                           ERROR_WRITE_PROTECT};
#else
constexpr int kErrors[] = {ENOENT, EACCES, ENOSPC, EROFS};
#endif

TEST(ErrorText, IsTheSystemsPhraseWithoutPeriodOrLineBreak) {
    for (const int error : kErrors) {
        const std::string text = ErrorText(error);
        ASSERT_FALSE(text.empty()) << error;
        EXPECT_NE(text.back(), '.') << text;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_NE(text.rfind("Unknown error", 0), 0u) << text;
    }
}

TEST(ErrorText, NamesANumberTheSystemHasNoTextFor) {
    const int unknown = 0x2FFFFFFF;
    EXPECT_EQ(ErrorText(unknown), "Unknown error " + std::to_string(unknown));
}

}  // namespace
