// SPDX-License-Identifier: MIT
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MainWindowTest.h"
#include "support/Cat.h"
#include "support/Input.h"
#include "support/MessageBoxes.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"
#include "support/Widgets.h"

namespace {

namespace fs = std::filesystem;
using moetest::Cat;
using vcltest::ClickRow;
using vcltest::DoubleClickRow;
using vcltest::PickDrive;
using vcltest::RowOf;
using vcltest::RowTexts;
using Names = std::vector<std::string>;

// What the user sees of the window, to compare before and after an action.
struct Seen {
    // Folders and label captions are kept apart, although they normally agree, so that a label
    // which did not follow its list shows up as a difference.
    std::string srcFold, dstFold, fileFolder, srcLabel, dstLabel;
    Names files;
    std::vector<int> selected;
    int position;

    // Compares member by member, so a field added to Seen is included without further work. The
    // drive boxes are not part of Seen; tests that care check Drive() themselves.
    bool operator==(const Seen&) const = default;
};

class PickerTest : public MainWindowTest {
  protected:
    Seen Look() const {
        // The initialisers follow the declaration order of Seen's fields; the two empty ones are
        // `files` and `selected`, filled by the loop below.
        Seen seen{window->SrcFold->Directory(),
                  window->DstFold->Directory(),
                  window->FileList->Directory(),
                  window->SrcLabel->Caption(),
                  window->DstLabel->Caption(),
                  {},
                  {},
                  window->ConvBar->Position()};
        for (int i = 0; i < window->FileList->ItemCount(); ++i) {
            seen.files.push_back(window->FileList->Item(i));
            if (window->FileList->Selected(i)) {
                seen.selected.push_back(i);
            }
        }
        return seen;
    }
};

TEST_F(PickerTest, PickingTheDriveTheFolderIsOnKeepsTheSelection) {
    ClickRow(*window->FileList, 0);
    ClickRow(*window->FileList, 2, Qt::ControlModifier);
    const Seen before = Look();
    PickDrive(*window->SrcDrive, drives.aRoot);
    EXPECT_EQ(Look(), before);
    // Guards the comparison above: without a real selection of rows 0 and 2, two empty selections
    // would also compare equal.
    EXPECT_EQ(before.selected, (std::vector<int>{0, 2}));
}

TEST_F(PickerTest, AnotherSourceDriveMovesTheSourceSideOnly) {
    // A position other than zero, so that a reset of the bar by the drive change would be noticed.
    window->ConvBar->SetPosition(5);
    // Does two things: it sets the destination side apart from the source side, and it makes sub2
    // the folder last entered on drive A, which the end of the test relies on.
    DoubleClickRow(*window->DstFold, RowOf(*window->DstFold, "sub2"));
    ClickRow(*window->FileList, 1);
    // Taken after the setup, so only the fields assigned below may differ; the destination's
    // folder and label and the bar's position must stay.
    Seen expected = Look();

    PickDrive(*window->SrcDrive, drives.bRoot);
    expected.srcFold = expected.fileFolder = expected.srcLabel = drives.bRoot;
    expected.files = {"b1.moe"};
    expected.selected = {};
    EXPECT_EQ(Look(), expected);
    EXPECT_EQ(window->SrcDrive->Drive(), drives.bRoot);
    EXPECT_EQ(RowTexts(*window->SrcFold), (Names{drives.bRoot, "inner"}));

    // Back on A, the source side finds the folder last entered on A, there by the
    // destination side: the drive remembers it, not the picker.
    PickDrive(*window->SrcDrive, drives.aRoot);
    EXPECT_EQ(window->SrcFold->Directory(), drives.start + "/sub2");
    EXPECT_EQ(window->SrcLabel->Caption(), drives.start + "/sub2");
    EXPECT_EQ(window->FileList->Directory(), drives.start + "/sub2");
}

TEST_F(PickerTest, ADoubleClickEntersAFolderASingleClickChangesNothing) {
    // Both files are created after the window was shown; they appear in the list because entering
    // sub1 reads the folder at that moment.
    vcltest::Touch(drives.start + "/sub1/x.moe");
    vcltest::Touch(drives.start + "/sub1/y.MOE");
    ClickRow(*window->FileList, 0);
    const Seen before = Look();

    ClickRow(*window->SrcFold, RowOf(*window->SrcFold, "sub1"));
    EXPECT_EQ(Look(), before);

    DoubleClickRow(*window->SrcFold, RowOf(*window->SrcFold, "sub1"));
    Seen expected = before;
    // Only the source side's fields change; `dstFold` and `dstLabel` keep the values from
    // `before`.
    expected.srcFold = expected.fileFolder = expected.srcLabel = drives.start + "/sub1";
    expected.files = {"x.moe", "y.MOE"};
    expected.selected = {};
    EXPECT_EQ(Look(), expected);
}

TEST_F(PickerTest, TheDestinationSideLeavesTheFileListAlone) {
    // Row 1 stays selected through every step below, which would fail if a destination change read
    // the file list anew and dropped the selection.
    ClickRow(*window->FileList, 1);
    Seen expected = Look();

    DoubleClickRow(*window->DstFold, RowOf(*window->DstFold, "sub1"));
    expected.dstFold = expected.dstLabel = drives.start + "/sub1";
    EXPECT_EQ(Look(), expected);

    PickDrive(*window->DstDrive, drives.bRoot);
    expected.dstFold = expected.dstLabel = drives.bRoot;
    EXPECT_EQ(Look(), expected);

    PickDrive(*window->DstDrive, drives.bRoot);  // the same drive again
    EXPECT_EQ(Look(), expected);
}

TEST_F(PickerTest, ADriveThatCannotBeEnteredShowsTheExceptionAndChangesNothing) {
    ClickRow(*window->FileList, 2);
    const Seen before = Look();
    for (TDriveComboBox* box : {window->SrcDrive, window->DstDrive}) {
        SCOPED_TRACE(box->Name());
        const std::vector<vcltest::SeenBox> boxes =
            vcltest::CloseBoxesDuring([&] { PickDrive(*box, drives.goneRoot); });
        // Has to be an ASSERT, as the lines after it index boxes[0].
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(drives.goneRoot), std::string::npos) << boxes[0].text;
        EXPECT_EQ(boxes[0].caption, vcltest::kTitle);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(boxes[0].ok);
        EXPECT_EQ(box->Drive(), drives.goneRoot);  // the box shows the new drive
        // The drive box keeps the drive that failed while folders, labels, files and selection
        // stay; both can hold at once because Seen has no drive in it.
        EXPECT_EQ(Look(), before);
    }

    // Another drive works as usual afterwards.
    PickDrive(*window->SrcDrive, drives.bRoot);
    EXPECT_EQ(window->SrcFold->Directory(), drives.bRoot);
    EXPECT_EQ(window->SrcLabel->Caption(), drives.bRoot);
}

TEST_F(PickerTest, APathWiderThanTheLabelIsCutOffAtItsRightEdge) {
    std::string folder = drives.start;
    // Gives each of the four levels its own name; the same function serves later to find the rows,
    // so created and clicked names cannot drift apart.
    const auto name = [](int depth) { return Cat("とても長いフォルダの名前_", depth); };
    for (int depth = 0; depth < 4; ++depth) {
        folder += "/";
        folder += name(depth);
    }
    fs::create_directories(folder);
    for (TDirectoryListBox* list : {window->SrcFold, window->DstFold}) {
        // Read the start folder again, now with the new sub-folder.
        DoubleClickRow(*list, RowOf(*list, drives.aRoot));
        // Going up to the drive's root and down again is needed because the list had read "start"
        // before the long folders existed.
        DoubleClickRow(*list, RowOf(*list, "start"));
        for (int depth = 0; depth < 4; ++depth) {
            DoubleClickRow(*list, RowOf(*list, name(depth)));
        }
    }
    for (TLabel* label : {window->SrcLabel, window->DstLabel}) {
        SCOPED_TRACE(label->Name());
        EXPECT_EQ(label->Caption(), folder);
        EXPECT_EQ(label->Width(), 585);
        EXPECT_EQ(label->Height(), 12);
        // A path that fitted into 585 pixels would make the check for ink at the right edge
        // meaningless, so the test stops here in that case.
        ASSERT_GT(QFontMetrics(vcltest::WidgetOf(label)->font())
                      .horizontalAdvance(QString::fromStdString(folder)),
                  585);
        // Text runs up to the right edge; nothing is drawn beyond it.
        const QImage image = vcltest::WidgetOf(label)->grab().toImage();
        // The bottom right pixel stands for the background. The loop then looks for any other
        // colour in the last 8 columns, which are 577 to 584 in an image 585 pixels wide.
        const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
        bool ink = false;
        for (int x = image.width() - 8; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                ink = ink || image.pixel(x, y) != background;
            }
        }
        EXPECT_TRUE(ink);
    }
}

}  // namespace

// A volume mounted inside another drive's folder, entered from a folder list: the drive box
// moves to it as a pick there would, on either side, and picking the drive before leads back
// to the folder it was left at.
TEST(MountPoint, EnteringAVolumeFromAFolderListMovesTheDriveBoxToIt) {
    moetest::TempDir disk;
    const std::string root = disk.Path().string();
    const std::string start = root + "/start";
    const std::string usb = start + "/usb";
    fs::create_directories(usb + "/photos");
    vcltest::Touch(usb + "/p.moe");
    // The second drive's root lies inside the first one's start folder, so a path below "usb" is
    // under both roots and the inner one has to win.
    vcltest::UseDrives({{root, "disk"}, {usb, "USB"}}, start);
    auto window = std::make_unique<TMainWindow>(Application);
    int reports = 0;
    CountDriveReports(*window, reports);
    window->Show();
    ASSERT_TRUE(vcltest::WaitFor([&] { return reports == 2; }));

    for (auto [fold, drive] : {std::pair{window->SrcFold, window->SrcDrive},
                               std::pair{window->DstFold, window->DstDrive}}) {
        SCOPED_TRACE(fold->Name());
        // On the second pass the source side is already on the USB volume; the destination box
        // still being on `root` shows that the sides move independently.
        EXPECT_EQ(drive->Drive(), root);
        DoubleClickRow(*fold, RowOf(*fold, "usb"));
        EXPECT_EQ(fold->Directory(), usb);
        EXPECT_EQ(drive->Drive(), usb);
        // The rows start at the volume's root, so the disk's root and "start", which also lie
        // above it in the path, have no rows here.
        EXPECT_EQ(RowTexts(*fold), (Names{usb, "photos"}));  // the volume's root on top
    }
    EXPECT_EQ(window->FileList->Directory(), usb);
    EXPECT_EQ(RowTexts(*window->FileList), Names{"p.moe"});
    EXPECT_EQ(window->SrcLabel->Caption(), usb);
    EXPECT_EQ(window->DstLabel->Caption(), usb);

    PickDrive(*window->SrcDrive, root);
    // The pick leads to `start` and not to `root`, because that is where the disk was left when
    // the volume was entered; the destination side stays on the volume.
    EXPECT_EQ(window->SrcFold->Directory(), start);
    EXPECT_EQ(window->FileList->Directory(), start);
    EXPECT_EQ(window->DstFold->Directory(), usb);
}
