// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: the layer's texts are UTF-8 std::strings, Qt's are QStrings.

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

#include <QString>
#include <string>
#include <string_view>

namespace vcl {

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text) {
    return text.toStdString();
}

// A message box text: CR LF (and a lone CR) become line breaks.
inline QString ToBoxText(std::string_view text) {
    QString result = ToQString(text);
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

}  // namespace vcl
