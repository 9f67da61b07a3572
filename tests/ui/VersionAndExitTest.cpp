// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include "ChildDrives.h"
#include "MainWindowTest.h"
#include "support/MessageBoxes.h"
#include "support/Widgets.h"

namespace {

using VersionAndExitTest = MainWindowTest;

TEST_F(VersionAndExitTest, TheVersionBoxShowsThreeLinesAndNoIcon) {
    const std::vector<vcltest::SeenBox> boxes = vcltest::CloseBoxesDuring(
        [&] { QTest::mouseClick(vcltest::WidgetOf(window->VerInfoButton), Qt::LeftButton); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "バージョン情報");
    EXPECT_EQ(boxes[0].icon, QMessageBox::NoIcon);
    EXPECT_TRUE(boxes[0].ok);
    EXPECT_EQ(boxes[0].modality, Qt::ApplicationModal);

    // Three lines, each beginning with one space, no break after the last.
    const std::string& text = boxes[0].text;
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_EQ(lines[0], " 「ミナトリウム」 ビットマップコンバータ Ver1.00");
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.size() > 1 && line[0] == ' ' && line[1] != ' ') << line;
    }
}

// The process ends from inside the handler, with exit code 0, also with a run flagged active.
TEST_F(VersionAndExitTest, TheExitButtonEndsTheProcessAtOnceWithCodeZero) {
    const ChildDrives child;
    EXPECT_EXIT(
        {
            ChildDrives::Report(drives);
            window->ConvFlag = true;
            QTest::mouseClick(vcltest::WidgetOf(window->ExitButton), Qt::LeftButton);
            std::_Exit(1);  // not reached when the handler ended the process
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
