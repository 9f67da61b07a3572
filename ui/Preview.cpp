// SPDX-License-Identifier: MIT
#include "ui/Preview.h"

#include <algorithm>
#include <memory>

#include "convert/JoinPath.h"
#include "ui/RunReport.h"
#include "vcl/Exception.h"
#include "vcl/Synchronize.h"
#include "vcl/Thread.h"

namespace {

// Reads one picture file on a thread of its own and shows the picture, or the reason there is
// none. ShowFile stops an earlier reading, puts up a note and gives the thread a Look to fill; the
// thread then queues Finish, which swaps the note for the outcome. Both sides hold the Look
// through a shared_ptr, so it lives until the last of them lets go. Its window pointer belongs to
// the window's thread, while the atomics `abandon` and `done` signal between the two.
constexpr const char* kFace = "ＭＳ Ｐゴシック";
constexpr int kMargin = 16;

ConvertResult ReadWithReadPicture(const std::filesystem::path& source, MoePicture& picture,
                                  const std::atomic<bool>* abandon) {
    return ReadPicture(source, picture, abandon);
}

PictureReading& ReadingInUse() {
    static PictureReading reading = ReadWithReadPicture;
    return reading;
}

}  // namespace

// The reading thread calls this same object without a lock, so replace it only while no reading is
// under way.
void SetPictureReading(PictureReading reading) {
    ReadingInUse() = reading ? std::move(reading) : ReadWithReadPicture;
}

// `picture` and `result` have no lock: the reading thread fills them before it queues Finish, and
// the window's thread looks at them only there.
struct TPreviewWindow::Look {
    std::string name;
    std::string path;
    std::atomic<bool> abandon = false;
    std::atomic<bool> done = false;  // the reading thread touches nothing of the look after it
    TPreviewWindow* window =
        nullptr;  // null once the window no longer waits for it; window's thread
    MoePicture picture;
    ConvertResult result;
};

void TPreviewWindow::Read(Look& look) {
    look.result = ReadingInUse()(look.path, look.picture, &look.abandon);
}

// The reading thread's routine; `argument` is a std::shared_ptr<Look> of its own.
void TPreviewWindow::ReadOffWindowThread(void* argument) {
    // Takes over the heap-allocated shared_ptr from ShowFile, so it is deleted however this
    // routine ends.
    const std::unique_ptr<std::shared_ptr<Look>> owned(
        static_cast<std::shared_ptr<Look>*>(argument));
    const std::shared_ptr<Look> look = *owned;
    Read(*look);
    try {
        Queue([look] {
            // Runs later, on the window's thread. StopReading may have cleared the pointer by
            // then, and the window may even be gone, so a late call does nothing.
            if (look->window != nullptr) {
                look->window->Finish(look);
            }
        });
    } catch (const Exception&) {
        // The application has ended; nobody waits for the picture.
    }
    // The local `look` keeps the atomic alive through notify_all, even if StopReading wakes and
    // drops its own reference first.
    look->done = true;
    look->done.notify_all();
}

TPreviewWindow::TPreviewWindow(TComponent* Owner) : TForm(Owner) {
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);
    SetFont(TFont{kFace, -12});
    Image = new TImage(this);
    Image->SetName("Image");
    Image->SetAutoSize(true);
    Heading = new TLabel(this);
    Heading->SetName("Heading");
    Reason = new TLabel(this);
    Reason->SetName("Reason");
    OnKeyDown = [this](TObject* sender, int& key) { FormKeyDown(sender, key); };
    OnCloseQuery = [this](TObject*, bool&) { StopReading(); };
}

TPreviewWindow::~TPreviewWindow() {
    StopReading();
}

void TPreviewWindow::ShowFile(const std::string& folder, const std::string& name) {
    StopReading();
    ShowNote(name, "読み込み中…", "");
    // Shown again, a window that was already up comes to the front with its new content.
    Close();
    Show();
    // Made after Close, which can fire OnCloseQuery: its StopReading would abandon a look already
    // stored in look_.
    auto look = std::make_shared<Look>();
    look->name = name;
    look->path = JoinPath(folder, name);
    look->window = this;
    look_ = look;
    // Belongs to the new thread once BeginThread succeeds; otherwise it is deleted below.
    auto* argument = new std::shared_ptr<Look>(look);
    if (!BeginThread(ReadOffWindowThread, argument)) {
        // No thread to be had: read here, the windows waiting meanwhile.
        delete argument;
        Read(*look);
        look->done = true;
        Finish(look);
    }
}

void TPreviewWindow::StopReading() {
    if (look_ != nullptr) {
        look_->abandon = true;  // seen between two pieces of the file, so at once
        look_->window = nullptr;
        // Blocks the window's thread until `done` is true, and returns at once if it already is.
        // The reading thread must therefore never wait for the window's thread before setting it.
        look_->done.wait(false);
        look_.reset();
    }
}

void TPreviewWindow::Finish(const std::shared_ptr<Look>& look) {
    // Makes Reading() false before the outcome is shown. `look` must be the caller's own
    // reference, not look_ itself, which is emptied here.
    look_.reset();
    if (look->result.Ok()) {
        ShowPicture(look->name, look->picture);
    } else {
        ShowNote(look->name, "この画像は表示できません。", FailureReason(look->result));
    }
}

void TPreviewWindow::ShowPicture(const std::string& name, const MoePicture& picture) {
    const int width = static_cast<int>(picture.width);
    const int height = static_cast<int>(picture.height);
    for (TLabel* label : {Heading, Reason}) {
        label->SetCaption("");
        label->SetBounds(0, 0, 0, 0);
    }
    Image->SetBounds(0, 0, width, height);
    // The row distance is the canvas's, whatever the picture's width, so a narrower picture still
    // finds its next row.
    Image->SetPicture(width, height, picture.Row(0), kCanvasRowBytes);
    SetCaption(name + " (" + std::to_string(width) + " × " + std::to_string(height) + ")");
    SetClientSize(width, height);
}

void TPreviewWindow::ShowNote(const std::string& caption, const std::string& heading,
                              const std::string& reason) {
    Image->SetPicture(0, 0, nullptr, 0);
    Image->SetBounds(0, 0, 0, 0);
    Heading->SetBounds(kMargin, kMargin, 0, 0);
    Heading->SetCaption(heading);
    // Needs the heading's height, so it comes after the heading's caption is set.
    Reason->SetBounds(kMargin, Heading->Top() + Heading->Height() + kMargin / 2, 0, 0);
    Reason->SetCaption(reason);
    SetCaption(caption);
    // With labels 150 and 260 wide the client width is 260 + 32 = 292; short texts still get 200 +
    // 32 = 232.
    SetClientSize(std::max({Heading->Width(), Reason->Width(), 200}) + 2 * kMargin,
                  Reason->Top() + Reason->Height() + kMargin);
}

void TPreviewWindow::FormKeyDown(TObject*, int& Key) {
    if (Key == VK_ESCAPE) {
        Key = 0;
        Close();
    }
}
