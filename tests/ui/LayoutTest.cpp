// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <string>
#include <typeinfo>
#include <vector>

#include "MainWindowTest.h"
#include "support/Components.h"
#include "support/Input.h"
#include "support/Widgets.h"

namespace {

// The window's design, written out once more to hold the built window against.
struct Row {
    const char* name;
    // A reference is enough, as type_info objects last as long as the program.
    const std::type_info& kind;
    int left, top, width, height;
    // nullptr leaves the caption unchecked, while "" demands an empty one. SrcLabel and DstLabel
    // show the current folder, which differs from run to run and is checked in a test of its own.
    const char* caption;  // labels and buttons
    int fontHeight;       // the control's own, or the window's -12
    int tabOrder;         // -1: none
    bool event;           // OnClick or OnChange bound
};

// The order of the rows is part of the design: row i is held against the i-th component and the
// i-th child widget. A control added to the window needs its row at the same place.
const Row kDesign[] = {
    {"Label1", typeid(TLabel), 8, 48, 67, 12, "入力フォルダ", -12, -1, false},
    {"Label2", typeid(TLabel), 232, 48, 65, 12, "入力ファイル", -12, -1, false},
    {"Label3", typeid(TLabel), 456, 48, 67, 12, "出力フォルダ", -12, -1, false},
    {"Label4", typeid(TLabel), 8, 8, 48, 12, "変換進捗", -12, -1, false},
    {"Label5", typeid(TLabel), 8, 408, 73, 12, "入力フォルダ：", -12, -1, false},
    {"Label6", typeid(TLabel), 8, 424, 73, 12, "出力フォルダ：", -12, -1, false},
    {"SrcFoldLabel", typeid(TLabel), 88, 408, 4, 12, "", -12, -1, false},
    {"DstFoldLabel", typeid(TLabel), 88, 424, 4, 12, "", -12, -1, false},
    {"SrcLabel", typeid(TLabel), 88, 408, 585, 12, nullptr, -12, -1, false},
    {"DstLabel", typeid(TLabel), 88, 424, 585, 12, nullptr, -12, -1, false},
    {"ExecButton", typeid(TButton), 392, 8, 89, 33, "変換開始", -16, 0, true},
    {"VerInfoButton", typeid(TButton), 488, 8, 89, 33, "バージョン情報", -12, 1, true},
    {"ExitButton", typeid(TButton), 584, 8, 89, 33, "終了", -20, 2, true},
    {"ConvBar", typeid(TProgressBar), 8, 24, 377, 17, nullptr, -12, 3, false},
    {"SrcDrive", typeid(TDriveComboBox), 8, 64, 217, 18, nullptr, -12, 4, true},
    {"SrcFold", typeid(TDirectoryListBox), 8, 88, 217, 313, nullptr, -12, 5, true},
    {"DstDrive", typeid(TDriveComboBox), 456, 64, 217, 18, nullptr, -12, 6, true},
    {"DstFold", typeid(TDirectoryListBox), 456, 88, 217, 313, nullptr, -12, 7, true},
    {"FileList", typeid(TFileListBox), 232, 64, 217, 337, nullptr, -12, 8, false},
};

// For labels and buttons only: with any other kind the second cast gives null, which is then
// dereferenced. Rows of other kinds must therefore have nullptr as their caption.
std::string CaptionOf(TComponent* c) {
    if (auto* label = dynamic_cast<TLabel*>(c)) {
        return label->Caption();
    }
    return dynamic_cast<TButton*>(c)->Caption();
}

// Labels, the bar and the file list have no branch and give false, as their rows expect. A row of
// a further kind with a handler needs a branch here first.
bool HasEvent(TComponent* c) {
    if (auto* button = dynamic_cast<TButton*>(c)) {
        return static_cast<bool>(button->OnClick);
    }
    if (auto* drive = dynamic_cast<TDriveComboBox*>(c)) {
        return static_cast<bool>(drive->OnChange);
    }
    if (auto* fold = dynamic_cast<TDirectoryListBox*>(c)) {
        return static_cast<bool>(fold->OnChange);
    }
    return false;
}

using LayoutTest = MainWindowTest;

TEST_F(LayoutTest, TheWindowIsBuiltAsDesigned) {
    EXPECT_EQ(window->Caption(), "「ミナトリウム」 ビットマップコンバータ Ver1.00");
    EXPECT_EQ(window->ClientWidth(), 681);
    EXPECT_EQ(window->ClientHeight(), 441);
    EXPECT_EQ(window->Left(), 243);
    EXPECT_EQ(window->Top(), 172);
    EXPECT_EQ(window->BorderStyle(), bsSingle);
    EXPECT_EQ(window->BorderIcons(), biSystemMenu | biMinimize);
    EXPECT_EQ(window->Font(), (TFont{"ＭＳ Ｐゴシック", -12}));
    // font() gives back the family asked for; QFontInfo tells which face Qt found for it, and the
    // label widths below depend on that face.
    EXPECT_EQ(QFontInfo(vcltest::WidgetOf(window)->font()).family(), QStringLiteral("IPAPGothic"));

    // Every control, in the order of creation, which is also the order of the window's child
    // widgets and so their stacking order.
    ASSERT_EQ(window->ComponentCount(), static_cast<int>(std::size(kDesign)));
    // children() may also hold objects that are no widgets, so they are sorted out before the
    // positions are compared.
    const QObjectList children = vcltest::WidgetOf(window)->children();
    std::vector<QObject*> widgets;
    for (QObject* child : children) {
        if (child->isWidgetType()) {
            widgets.push_back(child);
        }
    }
    // Asserted, as is the count of components, because the loop uses one index for the table, the
    // components and the widgets.
    ASSERT_EQ(widgets.size(), std::size(kDesign));
    for (size_t i = 0; i < std::size(kDesign); ++i) {
        const Row& row = kDesign[i];
        SCOPED_TRACE(row.name);
        auto* control = dynamic_cast<TControl*>(vcltest::Owned(*window)[i]);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Name(), row.name);
        // typeid of the object itself gives its actual class, so a class derived from the expected
        // one does not pass as a cast would let it.
        EXPECT_EQ(typeid(*control), row.kind);
        // The same position in both lists ties the order of creation to the stacking order.
        EXPECT_EQ(widgets[i], vcltest::WidgetOf(control));
        EXPECT_EQ(control->Left(), row.left);
        EXPECT_EQ(control->Top(), row.top);
        auto* label = dynamic_cast<TLabel*>(control);
        // The width follows from the font's glyphs and may be off by 4: Label1, designed at 67,
        // passes from 63 to 71. A label without AutoSize, such as SrcLabel, must have its 585
        // exactly.
        if (label != nullptr && label->AutoSize()) {
            // Sized to the caption in the installed face: close to the design's size.
            EXPECT_NEAR(control->Width(), row.width, 4);
            EXPECT_EQ(control->Height(), row.height);
        } else {
            EXPECT_EQ(control->Width(), row.width);
            EXPECT_EQ(control->Height(), row.height);
        }
        if (row.caption != nullptr) {
            EXPECT_EQ(CaptionOf(control), row.caption);
        }
        EXPECT_EQ(control->Font(), (TFont{"ＭＳ Ｐゴシック", row.fontHeight}));
        auto* windowed = dynamic_cast<TWinControl*>(control);
        // A control that is no TWinControl has no tab order to ask for, and -1 in the table stands
        // for that.
        EXPECT_EQ(windowed != nullptr ? windowed->TabOrder() : -1, row.tabOrder);
        EXPECT_EQ(HasEvent(control), row.event);
    }

    EXPECT_FALSE(window->SrcLabel->AutoSize());
    EXPECT_FALSE(window->DstLabel->AutoSize());
    EXPECT_EQ(window->SrcFold->ItemHeight(), 16);
    EXPECT_EQ(window->DstFold->ItemHeight(), 16);
    EXPECT_EQ(window->FileList->ItemHeight(), 12);
    EXPECT_EQ(window->FileList->Mask(), "*.moe");
    EXPECT_TRUE(window->FileList->MultiSelect());
    EXPECT_EQ(window->ConvBar->Min(), 0);
    EXPECT_EQ(window->ConvBar->Max(), 100);

    // The fields refer to the controls of their names.
    const std::pair<const char*, TComponent*> fields[] = {
        {"Label1", window->Label1},         {"Label2", window->Label2},
        {"Label3", window->Label3},         {"Label4", window->Label4},
        {"Label5", window->Label5},         {"Label6", window->Label6},
        {"SrcLabel", window->SrcLabel},     {"DstLabel", window->DstLabel},
        {"ExecButton", window->ExecButton}, {"VerInfoButton", window->VerInfoButton},
        {"ExitButton", window->ExitButton}, {"ConvBar", window->ConvBar},
        {"SrcDrive", window->SrcDrive},     {"DstDrive", window->DstDrive},
        {"SrcFold", window->SrcFold},       {"DstFold", window->DstFold},
        {"FileList", window->FileList},
    };
    // Many fields share a type, so two of them could be swapped and still compile; looking each
    // control up by its name brings that out.
    for (const auto& [name, field] : fields) {
        EXPECT_EQ(vcltest::FindComponent(*window, name), field) << name;
    }

    // ExecButton has the focus; Tab goes through the tab order (the bar takes no focus), so
    // FileList comes last although it stands in the middle.
    EXPECT_EQ(QApplication::focusWidget(), vcltest::WidgetOf(window->ExecButton));
    // Tab orders 0 to 8 make nine controls, less the bar eight stops. Starting from ExecButton,
    // the eighth press must come round to it again.
    std::vector<std::string> visited;
    for (int i = 0; i < 8; ++i) {
        // The key goes to whichever widget has the focus at that moment, so each press carries on
        // from where the last one led.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        for (int c = 0; c < window->ComponentCount(); ++c) {
            auto* control =
                dynamic_cast<TControl*>(vcltest::Owned(*window)[static_cast<std::size_t>(c)]);
            // If the focus goes to a widget that belongs to none of the components, nothing is
            // added, and the list comes out too short for the comparison below.
            if (vcltest::WidgetOf(control) == QApplication::focusWidget()) {
                visited.push_back(control->Name());
            }
        }
    }
    EXPECT_EQ(visited,
              (std::vector<std::string>{"VerInfoButton", "ExitButton", "SrcDrive", "SrcFold",
                                        "DstDrive", "DstFold", "FileList", "ExecButton"}));
}

TEST_F(LayoutTest, EverythingStartsInTheStartFolder) {
    EXPECT_EQ(window->SrcDrive->Drive(), drives.aRoot);
    EXPECT_EQ(window->DstDrive->Drive(), drives.aRoot);
    EXPECT_EQ(window->SrcFold->Directory(), drives.start);
    EXPECT_EQ(window->DstFold->Directory(), drives.start);
    EXPECT_EQ(window->FileList->Directory(), drives.start);
    // The list is filled and nothing in it selected, so a conversion has to be preceded by a
    // choice of the user's.
    EXPECT_EQ(window->FileList->ItemCount(), 3);
    EXPECT_EQ(window->FileList->SelCount(), 0);
    EXPECT_EQ(window->SrcLabel->Caption(), drives.start);
    EXPECT_EQ(window->DstLabel->Caption(), drives.start);
    EXPECT_EQ(window->ConvBar->Position(), 0);
    EXPECT_FALSE(window->ConvFlag);
    // The list's type is written out because the pointers are of different classes and no common
    // type could be deduced from them.
    for (TControl* picker :
         std::initializer_list<TControl*>{window->SrcDrive, window->SrcFold, window->DstDrive,
                                          window->DstFold, window->FileList}) {
        EXPECT_TRUE(picker->Enabled()) << picker->Name();
    }
}

// The drive boxes report their drives once as the window comes up; the pickers already agree,
// so a selection made before that survives it.
TEST(LayoutStartUp, TheDriveBoxesFirstReportsChangeNothing) {
    // Declared before the window, which starts in one of these folders, and so destroyed after it;
    // the counter too has to outlive the window whose reports it counts.
    vcltest::ThreeDrives drives;
    int reports = 0;
    TMainWindow window(Application);
    // Hooked in before Show(), so that the first reports are counted. This is also why the test
    // makes its own window: it has to act before the window is shown.
    CountDriveReports(window, reports);
    vcltest::ClickRow(*window.FileList, 1);
    window.Show();
    // One report for each of the two drive boxes. Without waiting for both, the checks below could
    // pass before the reports had a chance to upset anything.
    ASSERT_TRUE(vcltest::WaitFor([&] { return reports == 2; }));
    // A file list read anew would have lost its selection; the count and the row together show
    // that it is the one clicked.
    EXPECT_EQ(window.FileList->SelCount(), 1);
    EXPECT_TRUE(window.FileList->Selected(1));
    EXPECT_EQ(window.SrcFold->Directory(), drives.start);
    EXPECT_EQ(window.SrcLabel->Caption(), drives.start);
    EXPECT_EQ(window.DstLabel->Caption(), drives.start);
}

}  // namespace
