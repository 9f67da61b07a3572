// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <vector>

#include "support/Cat.h"
#include "ui/RunPaths.h"
#include "ui/RunReport.h"

namespace {

using moetest::Cat;

// The source path keeps the entry's name as it is, while the output name is cut at the first dot,
// not the last: "a.b.moe" becomes "a.bmp", and a name without a dot just gains ".bmp". Entries
// that differ only after their first dot therefore share one output path.
TEST(PathsOf, JoinsFolderAndEntryAndNamesTheBmp) {
    struct Case {
        const char* source;
        const char* destination;
        const char* entry;
        const char* sourcePath;
        const char* destinationPath;
    };
    const Case cases[] = {
        {"/data", "/out", "title01.moe", "/data/title01.moe", "/out/title01.bmp"},
        {"/data", "/out", "A.MOE", "/data/A.MOE", "/out/A.bmp"},
        {"/data", "/out", "a.b.moe", "/data/a.b.moe", "/out/a.bmp"},
        {"/", "/", "x.moe", "/x.moe", "/x.bmp"},  // no doubled separator at the root
        {"/data", "/data", "noext", "/data/noext", "/data/noext.bmp"},
    };
    for (const Case& c : cases) {
        const RunPaths paths = PathsOf(c.source, c.destination, c.entry);
        EXPECT_EQ(paths.source, c.sourcePath);
        EXPECT_EQ(paths.destination, c.destinationPath);
    }
}

TEST(MakeCompletionMessage, SaysHowTheRunEndedAndNamesWhatFailedWithWhy) {
    const ConvertResult empty{ConvertStatus::SourceEmpty};
    // Two more failures than the message names: the last case expects the full count of 12, the
    // first ten names and then a line for the other 12 - 10 = 2.
    std::vector<FailedEntry> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back({Cat("f", i, ".moe"), empty});
    // Each piece starts with its own line break, so the whole string can follow the count line
    // directly.
    std::string tenNames;
    for (int i = 1; i <= 10; ++i)
        tenNames += Cat("\r\nf", i, ".moe（空のファイル）");

    // An interrupted run keeps the caption "中止" even when files failed; failures change the
    // caption only of a run that went through.
    struct Case {
        bool wentThrough;
        std::vector<FailedEntry> failed;
        std::string text, caption;
    };
    // In the case with control characters, the escape byte is expected as \E and the byte 0xff as
    // its octal value, \377. The backslash is doubled in that name but stays single in "a\b.moe",
    // where nothing else needs escaping.
    const Case cases[] = {
        {true, {}, "変換終了", "成功"},
        {false, {}, "変換中止", "中止"},
        {true,
         {{"broken.moe", empty}},
         "変換終了\r\n変換できなかったファイル：1件\r\nbroken.moe（空のファイル）",
         "ファイルエラー"},
        {false,
         {{"secret.moe", {ConvertStatus::SourceNotOpened, EACCES}},
          {"c.moe", {ConvertStatus::OutputNotCreated, ENOSPC}}},
         "変換中止\r\n変換できなかったファイル：2件\r\nsecret."
         "moe（読み取れません：許可がありません）"
         "\r\nc.moe（出力ファイルを作れません：ディスクに空きがありません）",
         "中止"},
        // A name cannot forge lines: control characters and bytes that are not UTF-8 are
        // escaped, and then a backslash too; a printable name stays as it is.
        {true,
         {{"a\n成功\r\n.moe", empty}, {"\x1b[2J\\\xff.moe", empty}, {"a\\b.moe", empty}},
         "変換終了\r\n変換できなかったファイル：3件\r\na\\n成功\\r\\n.moe（空のファイル）"
         "\r\n\\E[2J\\\\\\377.moe（空のファイル）\r\na\\b.moe（空のファイル）",
         "ファイルエラー"},
        {true, twelve, "変換終了\r\n変換できなかったファイル：12件" + tenNames + "\r\nほか2件",
         "ファイルエラー"},
    };
    for (const Case& c : cases) {
        const CompletionMessage message = MakeCompletionMessage(c.wentThrough, c.failed);
        EXPECT_EQ(message.text, c.text);
        EXPECT_EQ(message.caption, c.caption);
    }
}

// A reason is the status's own text, followed by "：" and the system's reason where an error number
// adds something.
TEST(FailureReason, NamesWhatWentWrongAndTheSystemsReason) {
    struct Case {
        ConvertResult result;
        const char* reason;
    };
    // EPERM shares its wording with EACCES in the message test above, and a number with no wording
    // of its own, such as 9999, is shown as the number itself.
    const Case cases[] = {
        {{ConvertStatus::SourceNotOpened, ENOENT}, "読み取れません：見つかりません"},
        {{ConvertStatus::SourceNotOpened, EPERM}, "読み取れません：許可がありません"},
        {{ConvertStatus::SourceIsFolder}, "フォルダです"},
        {{ConvertStatus::SourceNotRegular}, "通常のファイルではありません"},
        {{ConvertStatus::SourceUnreadable, EIO}, "読み込みに失敗しました：入出力エラー"},
        {{ConvertStatus::SourceTooShort}, "短すぎるファイル"},
        {{ConvertStatus::NotAPicture}, "MOE画像ではありません"},
        {{ConvertStatus::OutOfMemory}, "メモリが足りません"},
        {{ConvertStatus::OutputNotCreated, EROFS},
         "出力ファイルを作れません：読み取り専用の場所です"},
        {{ConvertStatus::OutputNotCreated, ENAMETOOLONG},
         "出力ファイルを作れません：名前が長すぎます"},
        // The read-only target says it all; the system's "no permission" is not repeated.
        {{ConvertStatus::TargetReadOnly, EACCES}, "出力先のファイルが読み取り専用です"},
        {{ConvertStatus::WriteFailed, EDQUOT},
         "書き込みに失敗しました：ディスクの使用量の上限を超えます"},
        {{ConvertStatus::WriteFailed, 9999}, "書き込みに失敗しました：システムエラー 9999"},
    };
    for (const Case& c : cases) {
        // All rows share this one check, so the expected reason is printed to tell which row
        // failed.
        EXPECT_EQ(FailureReason(c.result), c.reason) << c.reason;
    }
}

}  // namespace
