#include "ui/CnvMain.h"
#include "vcl/Application.h"
#include "vcl/Exception.h"

int main() {
    TApplication application;
    try {
        Application->Initialize();
        Application->SetTitle("ミナトリウム ビットマップコンバータ");
        Application->CreateForm(MainWindow);
        Application->Run();
    } catch (const Exception& e) {
        // Start-up failed: say why; the window never runs.
        Application->ShowException(e);
    }
    return 0;
}
