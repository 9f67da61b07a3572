// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: what assistive technology (a screen reader, through AT-SPI) is told
// of the layer's windows and controls beyond what Qt tells of its widgets.

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

class QWidget;

namespace vcl {

// Once per application, after the window system is up.
void InstallAccessibility();

// `form` is a main window (a frame, named by its caption), not a pane of another window.
void MarkAsWindow(QWidget* form);

// `control` is the widget of one of the layer's controls: made before anything can ask about it.
void MarkAsControl(QWidget* control);

// `control` is named by `label`'s text and reports `label` as the label it is labelled by. A
// label may name several controls (a drive box and the folder list below it).
void SetLabelledBy(QWidget* control, QWidget* label);

}  // namespace vcl
