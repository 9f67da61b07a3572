// SPDX-License-Identifier: MIT
#include "OutputName.h"

std::string BmpFileName(std::string_view moeName) {
    std::string name(moeName.substr(0, moeName.find('.')));
    name += ".bmp";
    return name;
}
