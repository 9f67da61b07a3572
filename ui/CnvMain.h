// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "ui/ConversionRun.h"
#include "vcl/Button.h"
#include "vcl/DirectoryListBox.h"
#include "vcl/DriveComboBox.h"
#include "vcl/FileListBox.h"
#include "vcl/Form.h"
#include "vcl/Label.h"
#include "vcl/ProgressBar.h"

class TPreviewWindow;

struct RunEntry;

// The tool's one window: source drive, folder and files on the left and in the middle,
// destination drive and folder on the right, the run's progress and buttons on top, the two
// chosen folders at the bottom. Built from its layout (CnvMain.cpp) by the constructor.
class TMainWindow : public TForm {
  public:
    explicit TMainWindow(TComponent* Owner);

    // The components, in the order of the form's design. The window owns them.
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* SrcLabel = nullptr;
    TLabel* DstLabel = nullptr;
    TButton* ExecButton = nullptr;
    TButton* VerInfoButton = nullptr;
    TButton* ExitButton = nullptr;
    TProgressBar* ConvBar = nullptr;
    TDriveComboBox* SrcDrive = nullptr;
    TDriveComboBox* DstDrive = nullptr;
    TDirectoryListBox* SrcFold = nullptr;
    TDirectoryListBox* DstFold = nullptr;
    TFileListBox* FileList = nullptr;

    void ExitButtonClick(TObject* Sender);
    void VerInfoButtonClick(TObject* Sender);
    void FormCreate(TObject* Sender);
    void SrcDriveChange(TObject* Sender);
    void SrcFoldChange(TObject* Sender);
    void DstFoldChange(TObject* Sender);
    void DstDriveChange(TObject* Sender);
    void ExecButtonClick(TObject* Sender);
    // A double-click or Enter on an entry of FileList shows it in the preview window, during
    // a run too; a run never sees it.
    void FileListDblClick(TObject* Sender);
    void FileListKeyDown(TObject* Sender, int& Key);
    // Closing the window during a run ends the process once the file under way is written.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // MOE files or a folder dropped on the idle window open as the command line's do; during
    // a run a drop is ignored.
    void FormDropFiles(TObject* Sender, const std::vector<std::string>& Files);
    // The walk of a run, on its worker: converts the selected entries in list order and
    // returns once the completion message has been closed.
    void Convert();

    // True while a run is active and has not been asked to stop. Shared with the run's worker.
    std::atomic<bool> ConvFlag = false;

  private:
    friend void ConvThreadProc(void* window);

    // On the worker: the run, then the window back to idle.
    void RunConversion();
    // On the window's thread: `steps` progress steps, held at the bar's end; the selected
    // entries in list order.
    void StepConvBar(int steps);
    std::vector<RunEntry> SelectedEntries() const;
    // The five pickers, in the order the run disables and enables them.
    void SetPickersEnabled(bool enabled);
    // On the window's thread: the bar at 0, the pickers enabled, the button for a new run.
    void RestoreIdle();
    // The folder that `paths` name (ui/OpenPaths.h) becomes the source and the destination,
    // with the named files of it selected; nothing changes when no path counts.
    void OpenPaths(const std::vector<std::string>& paths);

    // The worker, the file under way and the delivery of the bar's steps.
    TConversionRun run_{[this](int steps) { StepConvBar(steps); }};
    TPreviewWindow* preview_ = nullptr;  // made at the first look, owned by the window
};

// The worker's entry: runs RunConversion on `window`, a TMainWindow.
void ConvThreadProc(void* window);

// The one main window, once the application has created it.
extern TMainWindow* MainWindow;
