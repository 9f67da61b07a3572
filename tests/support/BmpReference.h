// SPDX-License-Identifier: MIT
#pragma once

#include "MoeEncoder.h"

namespace moetest {

// The BMP file a picture must become, written out field by field without the converter's
// code: the reference the conversion is checked against.
Bytes ExpectedBmp(const Picture& picture);

}  // namespace moetest
