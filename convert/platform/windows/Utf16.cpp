// SPDX-License-Identifier: MIT
#include "convert/platform/windows/Utf16.h"

#include <windows.h>

// Converts text between UTF-8 and UTF-16 with two Windows calls each way, one to measure and one
// to fill, and builds full, prefixed paths on top of that.
std::string Utf8FromUtf16(std::wstring_view text) {
    // The conversion call treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::wstring Utf16FromUtf8(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring utf16(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, utf16.data(), units);
    return utf16;
}

std::wstring WindowsPath(std::string_view path) {
    std::wstring given = Utf16FromUtf8(path);
    if (given.starts_with(L"\\\\?\\")) {
        return given;
    }
    std::wstring whole(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(given.c_str(), static_cast<DWORD>(whole.size()),
                                              whole.data(), nullptr);
        if (length == 0) {
            return given;  // the call that takes it says why
        }
        // A buffer too small makes the call return the size needed with the terminating null: a
        // 300-character path gives 301, then 300 on the second round, which fits.
        const bool fits = length < whole.size();
        whole.resize(length);
        if (fits) {
            break;
        }
    }
    // Tested before the share case below, since a device path also begins with two backslashes.
    if (whole.starts_with(L"\\\\.\\")) {
        return whole;  // a device
    }
    if (whole.starts_with(L"\\\\")) {
        // \\server\share becomes \\?\UNC\server\share.
        return L"\\\\?\\UNC\\" + whole.substr(2);
    }
    return L"\\\\?\\" + whole;
}
