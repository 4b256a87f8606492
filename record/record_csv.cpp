// The record as CSV.
#include "record/record_csv.h"

#include <string_view>

namespace veltra {
namespace {

// A field quoted when it holds a separator, a quote or a line end; a leading =, +, -,
// @, TAB or CR is escaped so that a spreadsheet never takes a field for a formula.
std::string Field(const std::string& text) {
    std::string value;
    if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos) {
        value += '\'';
    }
    value.append(text);
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

void Row(std::string& out, std::initializer_list<std::string> cells) {
    bool first = true;
    for (const std::string& cell : cells) {
        if (!first) out += ',';
        first = false;
        out += Field(cell);
    }
    out += "\r\n";
}

}  // namespace

std::string OutcomeText(ForecastOutcome outcome) {
    switch (outcome) {
        case ForecastOutcome::kHit: return "中";
        case ForecastOutcome::kMiss: return "挂";
        case ForecastOutcome::kOpen: break;
    }
    return "等开";
}

std::string RecordCsv(const std::vector<StoredDraw>& draws,
                      const std::vector<LiveForecast>& forecasts) {
    std::string out = "\xEF\xBB\xBF";
    out += kRecordCsvHeader;
    out += "\r\n";
    for (const StoredDraw& d : draws) {
        Row(out, {"开奖", d.period, d.drawTime, d.numbers, "", "", "", "", "", "", "", "", "", "",
                  DrawClassWords(d.drawClass)});
    }
    for (const LiveForecast& f : forecasts) {
        Row(out, {"预测", "", "", "", f.planKind, f.planName, std::to_string(f.periodCount),
                  f.firstPeriod, f.lastPeriod, f.forecast, f.issuedText, OutcomeText(f.outcome),
                  f.hitPeriod, f.hitNumbers, DrawClassWords(f.drawClass)});
    }
    return out;
}

}  // namespace veltra
