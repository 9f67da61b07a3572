// SPDX-License-Identifier: MIT
#include "convert/platform/ErrorText.h"

#include <system_error>

std::string ErrorText(int error) {
    // The C library's text, in English while the program keeps the "C" locale it starts in.
    return std::generic_category().message(error);
}
