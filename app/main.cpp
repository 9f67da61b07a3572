#include "ui/CnvMain.h"
#include "vcl/Application.h"

int main() {
    TApplication application;
    Application->Initialize();
    Application->SetTitle("ミナトリウム ビットマップコンバータ");
    Application->CreateForm(MainWindow);
    Application->Run();
    return 0;
}
