// SPDX-License-Identifier: MIT
#include "app/Entry.h"
#include "convert/StandardDescriptors.h"
#include "vcl/Params.h"

int main(int argc, char** argv) {
    EnsureStandardDescriptors();
    SetCommandLine(argc, argv);
    return ApplicationEntry();
}
