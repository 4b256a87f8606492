// What the trend window shows, as the core hands it to a window system: for each span
// of draws the trend grid (one row per draw, every item's running omission), the
// statistics rows under it, 冷热 and the fairness check. Plain data; the core builds
// every text. A year of draws stays compact: per draw its period, faces and one
// number per column, from which the window makes cell texts only for cells on screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace veltra {

// The spans, in the order the window offers them.
enum TrendSpanIndex : int {
    kTrendNewest30 = 0,
    kTrendNewest50,
    kTrendNewest100,
    kTrendToday,
    kTrendSevenDays,
    kTrendAll,
    kTrendSpanCount
};

inline constexpr const char* kTrendWindow = "走势窗口";

// Object names of the trend window's controls.
namespace trend_control {
inline constexpr const char* kSpanCombo = "组合框_走势范围";
inline constexpr const char* kOmissionCheck = "选择框_显示遗漏";
inline constexpr const char* kSummaryLabel = "标签_走势范围";
inline constexpr const char* kTabs = "选项卡_走势";
inline constexpr const char* kGrid = "表格_走势";
inline constexpr const char* kFooter = "表格_遗漏统计";
inline constexpr const char* kHotColdTable = "表格_冷热";
inline constexpr const char* kHotColdNote = "标签_冷热说明";
inline constexpr const char* kFairnessTable = "表格_公平性检验";
inline constexpr const char* kVerdictLabel = "标签_公平性结论";
inline constexpr const char* kFairnessNote = "标签_公平性说明";
inline constexpr const char* kNoticeLabel = "标签_走势提示";
inline constexpr const char* kStatusLabel = "标签_走势状态";
}  // namespace trend_control

// The groups of the grid's item columns, in the grid's order.
enum class TrendGroup : uint8_t { kSum, kBigSmall, kOddEven, kForm, kSpread, kFace };

// One item column of the grid (after the period and the numbers).
struct TrendColumn {
    TrendGroup group = TrendGroup::kSum;
    std::string groupName;  // "和值", shown over the group's first column
    std::string name;       // "3", "大", "三同号"
    std::string hitText;    // shown where the draw has the item; face columns show the
                            // number of dice with their face instead
    int face = 0;           // 1..6 for the face columns (号码), else 0
    std::string toolTip;    // what the item is and its chance with fair dice
};

struct TrendDrawRow {
    std::string period;
    std::array<uint8_t, 3> faces{};       // as drawn
    std::array<uint8_t, 6> faceCounts{};  // dice showing 1 … 6
};

// A row under the grid: its name, its formula, one text per item column.
struct TrendFooterRow {
    std::string name;
    std::string toolTip;
    std::vector<std::string> cells;
};

// A small table of texts; tone per row: 0 plain, 1 high (热, 偏离), 2 low (冷).
struct TrendTable {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> tones;
};

struct TrendSpanView {
    std::string name;                 // "近30期"
    std::string summary;              // "共30期，20261211001 至 20261211030"
    std::vector<TrendDrawRow> draws;  // oldest first
    // draws.size() × columns.size(), row by row: 0 where the draw has the column's
    // item, else the draws since the last one that had it (from the span's first row).
    std::vector<int32_t> omissions;
    std::vector<TrendFooterRow> footer;
    TrendTable hotCold;
    TrendTable fairness;
    std::string verdict;  // the fairness check's one line
    bool deviates = false;
    // The omission table of the sums and forms and the verdict, for a terminal.
    std::string text;

    int Omission(size_t row, size_t column, size_t columns) const {
        return omissions[row * columns + column];
    }
};

struct TrendView {
    std::vector<TrendColumn> columns;
    std::vector<TrendSpanView> spans;
    int shownSpan = 0;         // the span the window opens with
    std::string hotColdNote;   // how 热/冷/温 are read
    std::string fairnessNote;  // how the p-values and the verdict are read
    std::string notice;        // that nothing here predicts a draw
    std::string status;        // where the draws come from
};

}  // namespace veltra
