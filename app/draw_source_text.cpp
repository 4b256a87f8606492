// Where the draws come from, in the words the player reads.
#include "app/draw_source_text.h"

namespace veltra {

// Whole units, rounded down: 7199 seconds is 1 小时, 86399 is 23 小时; anything under 60, negatives
// too, is "不到 1 分钟".
std::string AgeWords(int64_t seconds) {
    if (seconds < 60) return "不到 1 分钟";
    if (seconds < 3600) return std::to_string(seconds / 60) + " 分钟";
    if (seconds < 86400) return std::to_string(seconds / 3600) + " 小时";
    return std::to_string(seconds / 86400) + " 天";
}

DrawSourceText DescribeDrawSource(const DrawSourceInfo& source) {
    DrawSourceText shown;
    // No kind from the server: shown stays false and the label is left out.
    if (source.kind.empty()) return shown;
    shown.shown = true;
    if (source.kind == "simulator" || source.kind == "demo") {
        shown.text = kSimulatedText;
        shown.background = kSimulatedColour;
    } else if (source.kind == "history") {
        shown.text = "历史记录回放：不是实时开奖结果";
        if (!source.file.empty()) shown.text += "（" + source.file + "）";
        shown.background = kNotLiveColour;
    } else if (source.kind == "store") {
        shown.text =
            source.feed.empty() ? "真实开奖：本地开奖记录" : "真实开奖：跟随 " + source.feed;
        // A negative newestAge means the store holds no draw yet; otherwise the age of its newest
        // one is given.
        if (!source.feed.empty() && !source.feedAnswering) {
            shown.text += source.newestAge >= 0 ? "；开奖源未应答，最新一期开奖于 " +
                                                      AgeWords(source.newestAge) + "前"
                                                : "；开奖源未应答，尚无开奖记录";
        }
        shown.background = kRealColour;
    } else {
        shown.text = "开奖来源不明：不能确认是真实开奖结果";
        shown.background = kNotLiveColour;
    }
    return shown;
}

}  // namespace veltra
