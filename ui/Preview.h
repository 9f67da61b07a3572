// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "convert/ConvertResult.h"
#include "convert/MoePicture.h"
#include "vcl/Form.h"
#include "vcl/Image.h"
#include "vcl/Label.h"

// A look at one MOE file in a small window of its own: the picture at 1:1, as its BMP file
// would hold it, with the file's name and the picture's size in the caption; or, for a file
// that gives no picture, the reason (as the run names it). Esc or the close box closes it.
// It reads the file on its own and touches nothing of a run.
class TPreviewWindow : public TForm {
  public:
    explicit TPreviewWindow(TComponent* Owner);
    ~TPreviewWindow() override;

    TImage* Image = nullptr;
    TLabel* Heading = nullptr;  // above the reason: that there is no picture
    TLabel* Reason = nullptr;

    // Shows the file `name` of `folder`, in place of what the window showed before: at once
    // with the file's name and a note that it is being read, then its picture or why it gives
    // none. The file is read on a thread of its own, so the windows go on answering however
    // long it takes (a picture padded with gigabytes); closing this window, a further look or
    // the window's end stops the reading.
    void ShowFile(const std::string& folder, const std::string& name);
    // True from ShowFile until the file's picture or reason is shown, or the reading stopped.
    bool Reading() const { return look_ != nullptr; }

    void FormKeyDown(TObject* Sender, int& Key);

  private:
    struct Look;  // one file's reading, shared with the thread that reads it

    static void Read(Look& look);
    static void ReadOffWindowThread(void* argument);

    // Stops the reading under way, if any, and waits until its thread has let go of it, which
    // is at once.
    void StopReading();
    // On the window's thread, once `look` is read.
    void Finish(const std::shared_ptr<Look>& look);
    void ShowPicture(const std::string& name, const MoePicture& picture);
    void ShowNote(const std::string& caption, const std::string& heading,
                  const std::string& reason);

    std::shared_ptr<Look> look_;  // the reading under way
};

// How the preview reads a file: ReadPicture, unless a test has put a reading of its own in its
// place (one that takes as long as the test wants); an empty one puts ReadPicture back.
using PictureReading = std::function<ConvertResult(
    const std::filesystem::path& source, MoePicture& picture, const std::atomic<bool>* abandon)>;
void SetPictureReading(PictureReading reading);
