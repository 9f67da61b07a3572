// SPDX-License-Identifier: MIT
#include "ui/CnvMain.h"

#include <array>
#include <vector>

#include "ui/OpenPaths.h"
#include "ui/Preview.h"
#include "ui/RunPaths.h"
#include "ui/RunReport.h"
#include "vcl/Application.h"
#include "vcl/Exception.h"
#include "vcl/Layout.h"
#include "vcl/Params.h"
#include "vcl/Synchronize.h"

TMainWindow* MainWindow = nullptr;

namespace {

using W = TMainWindow;

// The window's design, one control a line as a form file lists them, in the order of their
// creation (a later one lies above an earlier one). Labels size themselves to their captions
// unless AutoSize is off; the sizes given are the design's. The bar is always drawn as one
// continuous bar.
constexpr const char* kFace = "ＭＳ Ｐゴシック";

// clang-format off
const std::array<TControlLayout<W>, 19> kControls = {{
//   field               name             Left Top Width Height  settings
    {&W::Label1,         "Label1",        {  8,  48,  67,  12}, {.Caption = "入力フォルダ"}},
    {&W::Label2,         "Label2",        {232,  48,  65,  12}, {.Caption = "入力ファイル"}},
    {&W::Label3,         "Label3",        {456,  48,  67,  12}, {.Caption = "出力フォルダ"}},
    {&W::Label4,         "Label4",        {  8,   8,  48,  12}, {.Caption = "変換進捗"}},
    {&W::Label5,         "Label5",        {  8, 408,  73,  12}, {.Caption = "入力フォルダ："}},
    {&W::Label6,         "Label6",        {  8, 424,  73,  12}, {.Caption = "出力フォルダ："}},
    {NoField<TLabel, W>, "SrcFoldLabel",  { 88, 408,   4,  12}, {}},
    {NoField<TLabel, W>, "DstFoldLabel",  { 88, 424,   4,  12}, {}},
    {&W::SrcLabel,       "SrcLabel",      { 88, 408, 585,  12}, {.AutoSize = false}},
    {&W::DstLabel,       "DstLabel",      { 88, 424, 585,  12}, {.AutoSize = false}},
    {&W::ExecButton,     "ExecButton",    {392,   8,  89,  33}, {.Caption = "変換開始", .FontHeight = -16, .TabOrder = 0, .Event = &W::ExecButtonClick}},
    {&W::VerInfoButton,  "VerInfoButton", {488,   8,  89,  33}, {.Caption = "バージョン情報", .TabOrder = 1, .Event = &W::VerInfoButtonClick}},
    {&W::ExitButton,     "ExitButton",    {584,   8,  89,  33}, {.Caption = "終了", .FontHeight = -20, .TabOrder = 2, .Event = &W::ExitButtonClick}},
    {&W::ConvBar,        "ConvBar",       {  8,  24, 377,  17}, {.Min = 0, .Max = 100, .TabOrder = 3, .LabelledBy = &W::Label4}},
    {&W::SrcDrive,       "SrcDrive",      {  8,  64, 217,  18}, {.TabOrder = 4, .Event = &W::SrcDriveChange, .LabelledBy = &W::Label1}},
    {&W::SrcFold,        "SrcFold",       {  8,  88, 217, 313}, {.ItemHeight = 16, .TabOrder = 5, .Event = &W::SrcFoldChange, .LabelledBy = &W::Label1}},
    {&W::DstDrive,       "DstDrive",      {456,  64, 217,  18}, {.TabOrder = 6, .Event = &W::DstDriveChange, .LabelledBy = &W::Label3}},
    {&W::DstFold,        "DstFold",       {456,  88, 217, 313}, {.ItemHeight = 16, .TabOrder = 7, .Event = &W::DstFoldChange, .LabelledBy = &W::Label3}},
    {&W::FileList,       "FileList",      {232,  64, 217, 337}, {.ItemHeight = 12, .Mask = "*.moe", .MultiSelect = true, .TabOrder = 8, .LabelledBy = &W::Label2}},
}};
// clang-format on

const TFormLayout<W> kLayout = {
    .Caption = "「ミナトリウム」 ビットマップコンバータ Ver1.00",
    .Left = 243,
    .Top = 172,
    .ClientWidth = 681,
    .ClientHeight = 441,
    .BorderStyle = bsSingle,
    .BorderIcons = biSystemMenu | biMinimize,
    .FontName = kFace,
    .FontHeight = -12,
    .OnCreate = &W::FormCreate,
    .OnCloseQuery = &W::FormCloseQuery,
    .OnDropFiles = &W::FormDropFiles,
    .Controls = kControls,
};

}  // namespace

TMainWindow::TMainWindow(TComponent* Owner) : TForm(Owner) {
    LoadLayout(*this, kLayout);
    FileList->OnDblClick = [this](TObject* sender) { FileListDblClick(sender); };
    FileList->OnKeyDown = [this](TObject* sender, int& key) { FileListKeyDown(sender, key); };
}

void TMainWindow::FormCreate(TObject*) {
    ConvFlag = false;
    SrcLabel->SetCaption(SrcFold->Directory());
    DstLabel->SetCaption(DstFold->Directory());
    // What a file manager or the desktop entry passes: a folder, or files to convert.
    std::vector<std::string> paths;
    for (int i = 1; i <= ParamCount(); ++i) {
        paths.push_back(ParamStr(i));
    }
    OpenPaths(paths);
}

void TMainWindow::FormDropFiles(TObject*, const std::vector<std::string>& Files) {
    if (run_.WorkerExists()) {
        return;  // the pickers belong to the run until it has ended
    }
    OpenPaths(Files);
}

void TMainWindow::OpenPaths(const std::vector<std::string>& paths) {
    const std::optional<FolderToOpen> open = ChooseFolderToOpen(paths);
    if (!open) {
        return;
    }
    try {
        // Entering the folder runs SrcFoldChange and DstFoldChange, which bring FileList and
        // both labels along; the drive boxes then show the drives the lists are on.
        SrcFold->SetDirectory(open->folder);
        SrcDrive->SetDrive(SrcFold->Drive());
        DstFold->SetDirectory(open->folder);
        DstDrive->SetDrive(DstFold->Drive());
    } catch (const Exception& e) {
        // A folder that cannot be read: said, and the window stays where it was.
        Application->ShowException(e);
        return;
    }
    FileList->ClearSelection();
    if (open->names.empty()) {
        return;
    }
    for (int index = 0; index < FileList->ItemCount(); ++index) {
        if (open->names.contains(FileList->Item(index))) {
            FileList->SetSelected(index, true);
        }
    }
}

void TMainWindow::SrcDriveChange(TObject*) {
    // Moving SrcFold runs SrcFoldChange inside this call; the steps after it then find
    // FileList and SrcLabel in place already.
    SrcFold->SetDrive(SrcDrive->Drive());
    FileList->SetDrive(SrcFold->Drive());
    FileList->SetDirectory(SrcFold->Directory());
    SrcLabel->SetCaption(FileList->Directory());
}

void TMainWindow::SrcFoldChange(TObject*) {
    FileList->SetDirectory(SrcFold->Directory());
    SrcLabel->SetCaption(FileList->Directory());
    // A volume mounted below the folder is entered as a sub-folder; the drive box then shows
    // it, as if it had been picked there, and leads back up by picking the drive before.
    SrcDrive->SetDrive(SrcFold->Drive());
}

void TMainWindow::DstDriveChange(TObject*) {
    DstFold->SetDrive(DstDrive->Drive());
    DstLabel->SetCaption(DstFold->Directory());
}

void TMainWindow::DstFoldChange(TObject*) {
    DstLabel->SetCaption(DstFold->Directory());
    DstDrive->SetDrive(DstFold->Drive());  // as on the source side
}

void TMainWindow::VerInfoButtonClick(TObject*) {
    Application->MessageBox(
        " 「ミナトリウム」 ビットマップコンバータ Ver1.00\r\n"
        " プログラム制作：本ツールの開発者一同\r\n"
        " Copyright (C) 本ツールの開発者一同 All rights reserved.",
        "バージョン情報");
}

void TMainWindow::FileListDblClick(TObject*) {
    const int index = FileList->ItemIndex();
    if (index < 0) {
        return;
    }
    if (preview_ == nullptr) {
        preview_ = new TPreviewWindow(this);
    }
    preview_->ShowFile(FileList->Directory(), FileList->Item(index));
}

void TMainWindow::FileListKeyDown(TObject* Sender, int& Key) {
    if (Key == VK_RETURN) {
        Key = 0;
        FileListDblClick(Sender);
    }
}

void TMainWindow::ExitButtonClick(TObject*) {
    ConvFlag = false;
    run_.ExitAfterFileUnderWay();
}

void TMainWindow::FormCloseQuery(TObject*, bool&) {
    if (run_.WorkerExists()) {
        ConvFlag = false;
        run_.ExitAfterFileUnderWay();
    }
}

void TMainWindow::SetPickersEnabled(bool enabled) {
    SrcDrive->SetEnabled(enabled);
    SrcFold->SetEnabled(enabled);
    DstDrive->SetEnabled(enabled);
    DstFold->SetEnabled(enabled);
    FileList->SetEnabled(enabled);
}

void TMainWindow::RestoreIdle() {
    ConvBar->SetPosition(0);
    SetPickersEnabled(true);
    ExecButton->SetCaption("変換開始");
}

void TMainWindow::ExecButtonClick(TObject*) {
    if (FileList->SelCount() == 0) {
        Application->MessageBox("入力ファイルが選択されていません。", "ファイルエラー");
        return;
    }
    if (ConvFlag) {
        ConvFlag = false;  // the stop request; the worker sees it before its next file
        return;
    }
    if (run_.WorkerExists()) {
        return;  // the stopped run is still finishing; a second one must not overlap it
    }
    ConvBar->SetMin(0);
    ConvBar->SetMax(FileList->SelCount());
    ConvBar->SetPosition(0);
    SetPickersEnabled(false);
    ExecButton->SetCaption("中止");
    ConvFlag = true;
    if (!run_.Start(ConvThreadProc, this)) {
        RestoreIdle();
        ConvFlag = false;
        Application->MessageBox("変換を開始できませんでした。", "エラー");
    }
}

void ConvThreadProc(void* window) {
    static_cast<TMainWindow*>(window)->RunConversion();
}

void TMainWindow::RunConversion() {
    Convert();
    // The window back to idle, the flag cleared and the worker counted as finished in one step
    // on the window's thread, so that a click which sees the idle window starts a new run.
    // The worker touches the window no more after it.
    Synchronize([this] {
        run_.End();
        RestoreIdle();
        ConvFlag = false;
    });
}

void TMainWindow::StepConvBar(int steps) {
    ConvBar->SetPosition(ConvBar->Position() + steps);
}

std::vector<RunEntry> TMainWindow::SelectedEntries() const {
    std::vector<RunEntry> entries;
    for (int index = 0; index < FileList->ItemCount(); ++index) {
        if (FileList->Selected(index)) {
            const std::string name = FileList->Item(index);
            entries.push_back({name, PathsOf(FileList->Directory(), DstFold->Directory(), name)});
        }
    }
    return entries;
}

void TMainWindow::Convert() {
    // The list and both folders take no input while a run goes on, so its entries are read
    // once, with the step before the first file and the stop test for it.
    const std::vector<RunEntry> entries = Synchronize([this] {
        StepConvBar(1);
        return ConvFlag ? SelectedEntries() : std::vector<RunEntry>{};
    });
    std::vector<FailedEntry> failed;
    for (const RunEntry& entry : entries) {
        if (&entry != &entries.front() && !ConvFlag) {
            break;  // the stop request, seen between two files
        }
        const ConvertResult result = run_.ConvertEntry(entry.paths);
        if (!result.Ok()) {
            failed.push_back({entry.name, result});
        }
        run_.Step();  // reaches the bar within a frame, in order with the steps around it
    }
    const CompletionMessage message = Synchronize([&] {
        StepConvBar(run_.StopDelivery() + 1);
        return MakeCompletionMessage(ConvFlag, failed);
    });
    Application->MessageBox(message.text, message.caption);
}
