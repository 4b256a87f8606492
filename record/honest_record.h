// The honest record in words: live forecasts decided, hits, the hit rate and what
// chance alone gives the same forecasts, for the last seven days and all time.
#pragma once

#include <string>

#include "record/record_store.h"

namespace veltra {

// "83.33%"; "—" when nothing was decided.
std::string PercentText(double part, double whole);
// "预测12期 中10期 83.33%，随机 87.50%"
std::string TallyText(const RecordTally& tally);
// "实盘记录：近7天 <tally>；全部 <tally>"; while the draws come from a source that is not
// real, followed by "（<NotCountedNote>）".
std::string RecordLine(const RecordTally& lastWeek, const RecordTally& allTime, DrawClass current);
// "模拟开奖不计入实盘记录" and the like: why forecasts of the class are not counted;
// empty for real draws.
std::string NotCountedNote(DrawClass drawClass);

}  // namespace veltra
