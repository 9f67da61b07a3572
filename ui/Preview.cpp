// SPDX-License-Identifier: MIT
#include "ui/Preview.h"

#include <algorithm>

#include "convert/MoePicture.h"
#include "ui/RunReport.h"

namespace {

constexpr const char* kFace = "ＭＳ Ｐゴシック";
constexpr int kMargin = 16;

std::string Join(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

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
}

void TPreviewWindow::ShowFile(const std::string& folder, const std::string& name) {
    MoePicture picture;
    const ConvertResult result = ReadPicture(Join(folder, name), picture);
    if (result.Written()) {
        const int width = static_cast<int>(picture.width);
        const int height = static_cast<int>(picture.height);
        for (TLabel* label : {Heading, Reason}) {
            label->SetCaption("");
            label->SetBounds(0, 0, 0, 0);
        }
        Image->SetBounds(0, 0, width, height);
        Image->SetPicture(width, height, picture.Row(0), kCanvasRowBytes);
        SetCaption(name + " (" + std::to_string(width) + " × " + std::to_string(height) + ")");
        SetClientSize(width, height);
    } else {
        Image->SetPicture(0, 0, nullptr, 0);
        Image->SetBounds(0, 0, 0, 0);
        Heading->SetBounds(kMargin, kMargin, 0, 0);
        Heading->SetCaption("この画像は表示できません。");
        Reason->SetBounds(kMargin, Heading->Top() + Heading->Height() + kMargin / 2, 0, 0);
        Reason->SetCaption(FailureReason(result));
        SetCaption(name);
        SetClientSize(std::max({Heading->Width(), Reason->Width(), 200}) + 2 * kMargin,
                      Reason->Top() + Reason->Height() + kMargin);
    }
    // Shown again, a window that was already up comes to the front with its new content.
    Close();
    Show();
}

void TPreviewWindow::FormKeyDown(TObject*, int& Key) {
    if (Key == VK_ESCAPE) {
        Key = 0;
        Close();
    }
}
