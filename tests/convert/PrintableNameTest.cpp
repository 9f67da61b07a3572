// SPDX-License-Identifier: MIT
#include "convert/PrintableName.h"

#include <gtest/gtest.h>

#include <string>

// Runs a table of names through IsPrintableName and EscapedName. The two answers are separate:
// "it's\.moe" counts as printable, yet its quote and backslash still gain a backslash.
TEST(PrintableName, EscapesWhatCouldForgeLinesOrCommandATerminal) {
    using namespace std::string_literals;
    const struct {
        // A std::string with the s suffix on its literal keeps the zero byte inside "nul\0x",
        // where a plain literal would end.
        std::string name;
        bool printable;
        const char* escaped;  // with "'" escaped too
    } cases[] = {
        {"a.moe", true, "a.moe"},
        {"名前 (1).moe", true, "名前 (1).moe"},
        {"it's\\.moe", true, "it\\'s\\\\.moe"},
        {"a\nb\r\t.moe", false, "a\\nb\\r\\t.moe"},
        {"\a\b\v\f\x1b"s, false, "\\a\\b\\v\\f\\E"},
        {"nul\0x"s, false, "nul\\000x"},
        {"del\x7f", false, "del\\177"},
        {"c1\xc2\x9b", false, "c1\\302\\233"},             // U+009B, a terminal's CSI
        {"bad\xff\xc3", false, "bad\\377\\303"},           // not UTF-8, cut short
        {"over\xc0\xaf", false, "over\\300\\257"},         // an overlong "/"
        {"sur\xed\xa0\x80", false, "sur\\355\\240\\200"},  // a surrogate
    };
    for (const auto& c : cases) {
        // A failure prints the escaped form, so no raw control bytes reach the output.
        EXPECT_EQ(IsPrintableName(c.name), c.printable) << c.escaped;
        EXPECT_EQ(EscapedName(c.name, "'"), c.escaped);
    }
    // Without a second argument the quote stays as it is.
    EXPECT_EQ(EscapedName("it's"), "it's");
}
