// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: the receiver through which Synchronize reaches the window's thread.

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

class QObject;

namespace vcl {

// From Initialize on, calls go to `receiver`'s thread.
void OpenBridge(QObject* receiver);
// Before the receiver goes: later calls fail at once; calls already posted fail when the
// receiver is destroyed with them.
void CloseBridge();
// True on the window's thread (false while the bridge is closed).
bool OnWindowThread();

}  // namespace vcl
