// The honest record in words.
#include "record/honest_record.h"

#include <charconv>
#include <cmath>

namespace veltra {

std::string PercentText(double part, double whole) {
    if (whole <= 0) return "—";
    char text[32];
    // Fixed point with a dot whatever the locale: the desktop face adopts the user's
    // (a German desktop writes decimal commas), and to_chars never reads it.
    const double percent = std::round(part / whole * 10000.0) / 100.0;
    const auto written =
        std::to_chars(text, text + sizeof text, percent, std::chars_format::fixed, 2);
    return std::string(text, written.ptr) + "%";
}

std::string TallyText(const RecordTally& tally) {
    return "预测" + std::to_string(tally.decided) + "期 中" + std::to_string(tally.hits) + "期 " +
           PercentText(tally.hits, tally.decided) + "，随机 " +
           PercentText(tally.chanceSum, tally.decided);
}

std::string RecordLine(const RecordTally& lastWeek, const RecordTally& allTime, DrawClass current) {
    std::string line = "实盘记录：近7天 " + TallyText(lastWeek) + "；全部 " + TallyText(allTime);
    if (current != DrawClass::kReal) line += "（" + NotCountedNote(current) + "）";
    return line;
}

std::string NotCountedNote(DrawClass drawClass) {
    if (drawClass == DrawClass::kReal) return {};
    return DrawClassWords(drawClass) + "不计入实盘记录";
}

}  // namespace veltra
