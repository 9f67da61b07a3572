// SPDX-License-Identifier: MIT
#pragma once

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Component.h"

class Exception;
class TForm;

// The application object: one per process, owner of the forms. Make it first (in main), then
// Initialize it before any form. While it exists, the global `Application` refers to it.
//
// The thread that calls Initialize is the window's thread: every form, control and handler
// lives there. Other threads reach the window only through Synchronize (vcl/Synchronize.h) and
// MessageBox below.
class TApplication : public TComponent {
  public:
    TApplication();
    // Releases the forms, then the window system. Calls still waiting in Synchronize then fail
    // with Exception.
    ~TApplication() override;

    // Brings up the window system and the window font. Takes nothing from the command line.
    // When no display can be opened, writes `noDisplay` as one line to stderr and ends the
    // process with exit status 1, in place of the window system's own report and abort.
    void Initialize(std::string_view noDisplay = "cannot open a display");

    // The program's name as the user sees it: the caption of the standard exception display
    // and the main form's icon name (what task bars that show icon names show). Never
    // appended to window captions.
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title);

    // The desktop entry the window system matches this program's windows to: its file name
    // without ".desktop". Set it before the first form is shown.
    void SetDesktopFileName(const std::string& name);

    // The icon of every window, from the contents of picture files (PNG), one per size; the
    // window system picks the size it shows. Raises Exception when none of them is a picture.
    void SetIcon(const std::vector<std::string_view>& pictures);

    // Creates a form of class Form owned by the application into `reference`, which refers
    // to the new form from the start of its construction (so its handlers can use it while
    // it is built) and is emptied again if the construction throws. The first form created
    // becomes the main form.
    template <class Form>
    void CreateForm(Form*& reference);
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and dispatches events until the main form is closed. Returns at
    // once when there is no main form.
    void Run();

    // A message box with `text` (CR LF breaks the line), `caption`, one OK button and no icon;
    // returns when the user has closed it. Called on the window's thread it is modal: the
    // windows take no input meanwhile. Called on any other thread it is shown on the window's
    // thread without blocking the windows, and the calling thread waits until it is closed.
    void MessageBox(const std::string& text, const std::string& caption);

    // The standard exception display: the message, the title as caption, an error icon and
    // an OK button; modal. From another thread it is shown through Synchronize.
    void ShowException(const Exception& e);

  private:
    friend class TForm;
    void FormCreated(TForm* form);
    void FormDestroyed(TForm* form);
    void ShowTitleAsIconName();

    std::string title_;
    TForm* mainForm_ = nullptr;
    bool initialized_ = false;
};

// The application object while it exists, else nullptr.
extern TApplication* Application;

template <class Form>
void TApplication::CreateForm(Form*& reference) {
    // Storage first, so that `reference` can point at the form while its constructor runs.
    void* storage = ::operator new(sizeof(Form));
    reference = static_cast<Form*>(storage);
    try {
        ::new (storage) Form(this);
    } catch (...) {
        reference = nullptr;
        ::operator delete(storage);
        throw;
    }
    FormCreated(reference);
}
