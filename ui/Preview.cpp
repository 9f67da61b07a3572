#include "ui/Preview.h"

#include <algorithm>

#include "convert/MoePicture.h"

namespace {

constexpr const char* kFace = "ＭＳ Ｐゴシック";
constexpr int kMargin = 16;

std::string Join(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string PreviewFailure(const ConvertResult& result) {
    switch (result.status) {
        case ConvertStatus::SourceNotOpened:
            return "ファイルを開けません。";
        case ConvertStatus::SourceIsFolder:
            return "フォルダです。";
        case ConvertStatus::SourceNotRegular:
            return "通常のファイルではありません。";
        case ConvertStatus::SourceUnreadable:
            return "ファイルを読み込めません。";
        case ConvertStatus::SourceEmpty:
            return "ファイルが空です。";
        case ConvertStatus::SourceTooShort:
            return "ファイルが短すぎます（MOE 画像のヘッダがありません）。";
        case ConvertStatus::NotAPicture:
            return "MOE 画像ではありません（幅 1～640、高さ 1～480 の画像に限ります）。";
        case ConvertStatus::OutOfMemory:
            return "メモリが足りません。";
        default:
            return "画像を表示できません。";
    }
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
        Reason->SetCaption(PreviewFailure(result));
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
