#include "app/Entry.h"
#include "vcl/Params.h"

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    return ApplicationEntry();
}
