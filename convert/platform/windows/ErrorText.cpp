// SPDX-License-Identifier: MIT
#include "convert/platform/ErrorText.h"

#include <windows.h>

#include "convert/platform/windows/Utf16.h"

namespace {

// The system's message in `language`; empty if it has none in it.
std::wstring SystemMessage(DWORD error, WORD language) {
    wchar_t text[512];
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       language, text, sizeof text / sizeof text[0], nullptr);
    return std::wstring(text, length);
}

}  // namespace

std::string ErrorText(int error) {
    const auto code = static_cast<DWORD>(error);
    // English as on every other platform; the user's language where English is not installed.
    std::wstring text = SystemMessage(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (text.empty()) {
        text = SystemMessage(code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT));
    }
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    if (text.empty()) {
        return "Unknown error " + std::to_string(error);  // as the C library says it
    }
    return Utf8FromUtf16(text);
}
