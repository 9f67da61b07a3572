/*
 * Creates the main window and runs its message loop inside one try block, so start-up and loop
 * failures share one handler.
 */
#include "app/Entry.h"

#include "ui/CnvMain.h"
#include "vcl/Application.h"
#include "vcl/Exception.h"
#include "vcl/Process.h"

int ApplicationEntry() {
    TApplication application;
    try {
        Application->Initialize();
        Application->SetTitle("ミナトリウム ビットマップコンバータ");
        Application->CreateForm(MainWindow);
        // Set after CreateForm because the handler uses MainWindow.
        OnTerminationSignal([] { MainWindow->ExitButtonClick(nullptr); });
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
    return 0;
}
