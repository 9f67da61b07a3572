#pragma once

#include <atomic>

#include "vcl/Button.h"
#include "vcl/DirectoryListBox.h"
#include "vcl/DriveComboBox.h"
#include "vcl/FileListBox.h"
#include "vcl/Form.h"
#include "vcl/Label.h"
#include "vcl/ProgressBar.h"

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

    // True while a run is active and has not been asked to stop. Shared with the run's worker.
    std::atomic<bool> ConvFlag = false;
};

// The one main window, once the application has created it.
extern TMainWindow* MainWindow;
