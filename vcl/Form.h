// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/Component.h"
#include "vcl/Font.h"
#include "vcl/Keys.h"

class QWidget;
class TWinControl;

namespace vcl {
struct WidgetAccess;
}

// bsSizeable: the user may resize the window; bsSingle: its size is fixed.
enum TFormBorderStyle { bsSizeable, bsSingle };

// Asked before the window closes; a handler that sets CanClose to false keeps it open.
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// Files and folders dropped on the window from outside (a file manager), as full paths in the
// order given, each the bytes of the file system's name.
using TDropFilesEvent = std::function<void(TObject* Sender, const std::vector<std::string>& Files)>;

// The buttons of the title bar, or-ed together. Close comes with the system menu.
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = unsigned;

// A top-level window. Its controls are the components it owns; a later control lies above an
// earlier one at the same place. Nothing is visible until Show.
class TForm : public TComponent {
  public:
    explicit TForm(TComponent* Owner);
    ~TForm() override;

    // The title bar text, exactly as given.
    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // Position of the window's outer top-left corner on the screen.
    int Left() const;
    int Top() const;
    void SetPosition(int left, int top);

    // Size of the client area, the part inside the frame.
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int width, int height);

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);

    // Every control without a font of its own uses this one.
    TFont Font() const;
    void SetFont(const TFont& font);

    // Shows the window. The first time, the window is moved onto its screen's free area when
    // it would not lie wholly inside it at its position (centred there), and the control first
    // in the tab order that takes the focus gets it.
    void Show();
    // Closes the window; closing the application's main form ends Application->Run.
    // OnCloseQuery is asked first, here and when the user closes the window.
    void Close();
    TCloseQueryEvent OnCloseQuery;
    // While a handler is set, the window takes drops of local files and folders.
    TDropFilesEvent OnDropFiles;
    // A key pressed while the window is active that its focused control does not take.
    TKeyEvent OnKeyDown;

  private:
    friend class TWinControl;
    friend struct vcl::WidgetAccess;  // the toolkit window is the layer's own
    // The controls in the tab order, lowest TabOrder first.
    std::vector<TWinControl*> TabOrdered() const;
    // Lays Tab's path through the controls by their TabOrder.
    void UpdateTabOrder();
    void ApplyWindowFlags();
    void FitOnScreen();

    QWidget* widget_;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    bool shown_ = false;
};
