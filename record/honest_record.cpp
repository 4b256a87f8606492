// The honest record in words.
#include "record/honest_record.h"

#include <cmath>
#include <cstdio>

namespace veltra {

std::string PercentText(double part, double whole) {
    if (whole <= 0) return "—";
    char text[32];
    // Fixed point with a dot whatever the locale: snprintf's %f follows LC_NUMERIC,
    // which the program leaves at "C".
    const double percent = std::round(part / whole * 10000.0) / 100.0;
    std::snprintf(text, sizeof text, "%.2f%%", percent);
    return text;
}

std::string TallyText(const RecordTally& tally) {
    return "预测" + std::to_string(tally.decided) + "期 中" + std::to_string(tally.hits) + "期 " +
           PercentText(tally.hits, tally.decided) + "，随机 " +
           PercentText(tally.chanceSum, tally.decided);
}

std::string RecordLine(const RecordTally& lastWeek, const RecordTally& allTime) {
    return "实盘记录：近7天 " + TallyText(lastWeek) + "；全部 " + TallyText(allTime);
}

}  // namespace veltra
