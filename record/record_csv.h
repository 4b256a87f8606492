// The record as CSV for spreadsheet programs: UTF-8 with a byte order mark (so they
// read the Chinese), CR LF line ends, one header and one row per draw and forecast.
// The last column, 来源, names the class of each row's draws (真实开奖, 模拟开奖, …):
// only rows of 真实开奖 belong to the honest record.
#pragma once

#include <string>
#include <vector>

#include "record/record_store.h"

namespace veltra {

inline constexpr const char* kRecordCsvHeader =
    "记录,期号,开奖时间,开奖号码,计划类型,计划名称,期数,首期,末期,预测,预测时间,结果,"
    "中奖期号,中奖号码,来源";

// The draws (newest first as given) then the forecasts (as given).
std::string RecordCsv(const std::vector<StoredDraw>& draws,
                      const std::vector<LiveForecast>& forecasts);
// "中", "挂" or "等开".
std::string OutcomeText(ForecastOutcome outcome);

}  // namespace veltra
