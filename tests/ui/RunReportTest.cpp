#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Cat.h"
#include "ui/RunPaths.h"
#include "ui/RunReport.h"

namespace {

using moetest::Cat;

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

TEST(MakeCompletionMessage, SaysHowTheRunEndedAndNamesWhatFailed) {
    std::vector<std::string> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back(Cat("f", i, ".moe"));
    std::string tenNames;
    for (int i = 1; i <= 10; ++i)
        tenNames += Cat("\r\nf", i, ".moe");

    struct Case {
        bool wentThrough;
        std::vector<std::string> failed;
        std::string text, caption;
    };
    const Case cases[] = {
        {true, {}, "変換終了", "成功"},
        {false, {}, "変換中止", "中止"},
        {true, {"b.moe"}, "変換終了\r\n変換できなかったファイル：1件\r\nb.moe", "ファイルエラー"},
        {false,
         {"b.moe", "c.moe"},
         "変換中止\r\n変換できなかったファイル：2件\r\nb.moe\r\nc.moe",
         "中止"},
        {true, twelve, "変換終了\r\n変換できなかったファイル：12件" + tenNames + "\r\nほか2件",
         "ファイルエラー"},
    };
    for (const Case& c : cases) {
        const CompletionMessage message = MakeCompletionMessage(c.wentThrough, c.failed);
        EXPECT_EQ(message.text, c.text);
        EXPECT_EQ(message.caption, c.caption);
    }
}

}  // namespace
