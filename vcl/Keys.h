// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "vcl/Component.h"

// A key pressed on a control or form, as a virtual key code. A handler that sets Key to 0 has
// taken the key; otherwise it goes on to the control's own handling.
using TKeyEvent = std::function<void(TObject* Sender, int& Key)>;

// The virtual key codes reported: these two, and letters and digits as their upper-case ASCII
// codes. Other keys are not reported.
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_ESCAPE = 0x1B;
