// SPDX-License-Identifier: MIT
#include "ui/RunReport.h"

#include <cerrno>

#include <algorithm>

#include "convert/PrintableName.h"

namespace {

// Turns conversion results into the Japanese texts the user reads. FailureReason combines a phrase
// for the status with one for the system's error number, and MakeCompletionMessage puts that
// reason beside each failed name it lists. Nothing is kept between calls, so a text depends on the
// arguments alone.
constexpr std::size_t kNamesShown = 10;

// The switch has no default, so a compiler that checks enum switches can point out a new status
// without a phrase. A value outside the cases falls through to the last return.
const char* WhatWentWrong(ConvertStatus status) {
    switch (status) {
        case ConvertStatus::Ok:
            return "変換しました";
        case ConvertStatus::SourceNotOpened:
            return "読み取れません";
        case ConvertStatus::SourceIsFolder:
            return "フォルダです";
        case ConvertStatus::SourceNotRegular:
            return "通常のファイルではありません";
        case ConvertStatus::SourceUnreadable:
            return "読み込みに失敗しました";
        case ConvertStatus::SourceEmpty:
            return "空のファイル";
        case ConvertStatus::SourceTooShort:
            return "短すぎるファイル";
        case ConvertStatus::NotAPicture:
            return "MOE画像ではありません";
        case ConvertStatus::OutOfMemory:
            return "メモリが足りません";
        case ConvertStatus::OutputNotCreated:
            return "出力ファイルを作れません";
        case ConvertStatus::TargetReadOnly:
            return "出力先のファイルが読み取り専用です";
        case ConvertStatus::TargetIsInput:
            return "出力先が入力ファイルです";
        case ConvertStatus::WriteFailed:
            return "書き込みに失敗しました";
        case ConvertStatus::Cancelled:
            return "中止しました";
        // The window reads MOE files only; these come from reading other pictures.
        case ConvertStatus::NotAPictureFile:
        case ConvertStatus::PictureTooLarge:
        case ConvertStatus::PictureKindNotRead:
        case ConvertStatus::PictureTransparent:
        case ConvertStatus::PictureDamaged:
            return "読み取れない画像です";
    }
    return "不明な結果";
}

// The system's reasons that a user of this tool meets; others by their number.
std::string SystemReason(int error) {
    switch (error) {
        case ENOENT:
            return "見つかりません";
        case EACCES:
        case EPERM:
            return "許可がありません";
        case EISDIR:
            return "フォルダです";
        case ENOTDIR:
            return "途中にフォルダでないものがあります";
        case ENOSPC:
            return "ディスクに空きがありません";
        case EDQUOT:
            return "ディスクの使用量の上限を超えます";
        case EFBIG:
            return "ファイルが大きすぎます";
        case EROFS:
            return "読み取り専用の場所です";
        case EIO:
            return "入出力エラー";
        case ENAMETOOLONG:
            return "名前が長すぎます";
        case ELOOP:
            return "シンボリックリンクが多すぎます";
        case EMFILE:
        case ENFILE:
            return "開いているファイルが多すぎます";
        case ENOMEM:
            return "メモリが足りません";
        case ETXTBSY:
        case EBUSY:
            return "使用中です";
        case ENXIO:
        case ENODEV:
            return "装置がありません";
        case ESTALE:
            return "ネットワーク上のファイルが見えなくなりました";
        case EINTR:
            return "割り込まれました";
        case EAGAIN:
            return "一時的に使えません";
        default:
            // Keeps the raw errno value, so an unlisted error 200 reads "システムエラー 200" and can
            // still be looked up.
            return "システムエラー " + std::to_string(error);
    }
}

// A name as the list shows it: on one line, its control characters and bytes that are not
// UTF-8 escaped, so that no name can forge a line of the message.
std::string ShownName(const std::string& name) {
    return IsPrintableName(name) ? name : EscapedName(name);
}

}  // namespace

// An error of 0 means there is no system reason, and the status phrase stands alone. WriteFailed
// with ENOSPC gives "書き込みに失敗しました：ディスクに空きがありません".
std::string FailureReason(const ConvertResult& result) {
    std::string reason = WhatWentWrong(result.status);
    // A read-only target says all there is; the system's "no permission" would only repeat it.
    if (result.error != 0 && result.status != ConvertStatus::TargetReadOnly) {
        reason += "：" + SystemReason(result.error);
    }
    return reason;
}

CompletionMessage MakeCompletionMessage(bool wentThrough, const std::vector<FailedEntry>& failed) {
    // The text comes first and the caption second, in the order of the struct's fields: a finished
    // run starts as "変換終了" under "成功".
    CompletionMessage message{wentThrough ? "変換終了" : "変換中止", wentThrough ? "成功" : "中止"};
    if (failed.empty()) {
        return message;
    }
    // Only a finished run changes its caption for failures; a stopped one keeps "中止" and still
    // lists them below.
    if (wentThrough) {
        message.caption = "ファイルエラー";
    }
    // Counts every failure, not just those named below. Lines are joined with CR LF, the line
    // break MessageBox expects.
    message.text += "\r\n変換できなかったファイル：" + std::to_string(failed.size()) + "件";
    // With 12 failures, 10 are named and the last line reads "ほか2件"; with exactly 10 all are named
    // and that line is left out.
    const std::size_t shown = std::min(failed.size(), kNamesShown);
    for (std::size_t i = 0; i < shown; ++i) {
        message.text +=
            "\r\n" + ShownName(failed[i].name) + "（" + FailureReason(failed[i].result) + "）";
    }
    if (failed.size() > shown) {
        message.text += "\r\nほか" + std::to_string(failed.size() - shown) + "件";
    }
    return message;
}
