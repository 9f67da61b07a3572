#include "ui/RunReport.h"

#include <algorithm>

namespace {

constexpr std::size_t kNamesShown = 10;

}  // namespace

CompletionMessage MakeCompletionMessage(bool wentThrough, const std::vector<std::string>& failed) {
    CompletionMessage message{wentThrough ? "変換終了" : "変換中止", wentThrough ? "成功" : "中止"};
    if (failed.empty()) {
        return message;
    }
    if (wentThrough) {
        message.caption = "ファイルエラー";
    }
    message.text += "\r\n変換できなかったファイル：" + std::to_string(failed.size()) + "件";
    const std::size_t shown = std::min(failed.size(), kNamesShown);
    for (std::size_t i = 0; i < shown; ++i) {
        message.text += "\r\n" + failed[i];
    }
    if (failed.size() > shown) {
        message.text += "\r\nほか" + std::to_string(failed.size() - shown) + "件";
    }
    return message;
}
