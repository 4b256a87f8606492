// What the record window shows, as the core hands it to a window system: the honest
// record per plan, the trend of the newest draws, the live forecasts and the
// notification switch. Plain data; the core builds every text.
#pragma once

#include <string>
#include <vector>

namespace veltra {

inline constexpr const char* kRecordWindow = "记录窗口";

// Object names of the record window's controls.
namespace record_control {
inline constexpr const char* kTallyTable = "表格_实盘记录";
inline constexpr const char* kTrendChart = "走势图_和值";
inline constexpr const char* kDateFilter = "组合框_日期";
inline constexpr const char* kForecastTable = "表格_实盘预测";
inline constexpr const char* kApartHeading = "标签_不计入说明";
inline constexpr const char* kApartTable = "表格_不计入预测";
inline constexpr const char* kExportButton = "按钮_导出CSV";
inline constexpr const char* kNotifyCheck = "选择框_新开奖通知";
inline constexpr const char* kStatusLabel = "标签_记录状态";
}  // namespace record_control

struct TrendPoint {
    std::string period;  // shown on the axis
    int sum = 0;         // 3..18
    bool big = false;    // 11..18
    bool odd = false;
};

struct RecordRow {
    std::string date;  // "YYYY-MM-DD" in the lottery's zone: what the date filter picks
    std::vector<std::string> cells;
};

struct RecordView {
    std::vector<std::string> tallyColumns;
    std::vector<std::vector<std::string>> tallyRows;
    std::vector<TrendPoint> trend;  // oldest first
    std::vector<std::string> forecastColumns;
    std::vector<RecordRow> forecasts;  // newest first; forecasts of real draws only
    // Forecasts made on draws that are not real (simulated, replayed, of a source not
    // said), kept apart under their heading and never counted in the honest record.
    std::string apartHeading;
    std::vector<std::string> apartColumns;
    std::vector<RecordRow> apartForecasts;  // newest first
    std::string status;                     // one line under the tables (the store's state)
    bool notify = false;                    // the 新开奖通知 switch
    std::string exportName;                 // suggested file name of the CSV export
};

// The record as a CSV file: its suggested name and its bytes; or, when error is set,
// why the record could not be read (nothing is to be written then).
struct RecordExport {
    std::string fileName;
    std::string bytes;
    std::string error;
};

}  // namespace veltra
