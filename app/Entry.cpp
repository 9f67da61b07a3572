// SPDX-License-Identifier: MIT
#include "app/Entry.h"

#include "app/AppIcon.h"
#include "convert/platform/TerminationSignals.h"
#include "ui/CnvMain.h"
#include "vcl/Application.h"
#include "vcl/Exception.h"
#include "vcl/Process.h"

// Sets up the application and its main window, then runs the message loop until it ends. The
// application object is declared outside the try, so it still exists when the catch shows the
// exception.
int ApplicationEntry() {
    TApplication application;
    try {
        Application->Initialize("bmpconv: cannot open a display; for batches use moe2bmp");
        Application->SetTitle("ミナトリウム ビットマップコンバータ");
        // The desktop entry's name and icon go with the window (data/).
        Application->SetDesktopFileName(BMPCONV_APP_ID);
        Application->SetIcon(AppIconPictures());
        Application->CreateForm(MainWindow);
        // The callback uses MainWindow, so it is registered after CreateForm.
        OnTerminationSignal([] { MainWindow->ExitButtonClick(nullptr); });
        CatchTerminationSignals(TerminationSignalHandler);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
    return 0;
}
