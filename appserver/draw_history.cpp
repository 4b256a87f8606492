// Parsing and serving a draw-history file.
#include "appserver/draw_history.h"

#include <algorithm>
#include <fstream>

#include "base/draw_day.h"
#include "base/draw_history_text.h"

namespace veltra {
namespace {

// The date of a row: from its draw time, else from its period number's.
std::optional<CivilTime> DateOfRow(const DrawRow& row) {
    // The part of the draw time before the first space (the whole text when there is none) goes to
    // ParseDateTime. Anything shorter than 10 characters, or anything unparsable, falls back to
    // the period number's date.
    if (row.drawTime.size() >= 10) {
        const size_t space = row.drawTime.find(' ');
        if (auto time = ParseDateTime(std::string_view(row.drawTime).substr(0, space))) {
            return time;
        }
    }
    if (const std::optional<Period> period = Period::Parse(row.period)) return period->Date();
    return std::nullopt;
}

}  // namespace

// Rows are kept in file order. The first read failure or refused row ends the load with that
// error, discarding the rows read so far. ok is set only when at least one row was read.
DrawHistory::LoadResult DrawHistory::Read(LineReader::Source source) {
    LoadResult result;
    DrawHistoryReader reader(std::move(source));
    for (;;) {
        const DrawHistoryReader::Status status = reader.Next();
        if (status == DrawHistoryReader::Status::kEnd) break;
        if (status == DrawHistoryReader::Status::kFailed) {
            result.error = "cannot read after line " + std::to_string(reader.LineNumber());
            return result;
        }
        if (status == DrawHistoryReader::Status::kBadRow) {
            result.error = reader.Error();
            return result;
        }
        const DrawHistoryFields& row = reader.Row();
        result.history.rows.push_back(
            DrawRow{row.tag, row.period, row.drawTime, row.numbers, row.seed});
    }
    if (result.history.rows.empty()) {
        result.error = "the history holds no draws";
        return result;
    }
    result.ok = true;
    return result;
}

DrawHistory::LoadResult DrawHistory::Parse(std::string_view text) {
    return Read(LineReader::FromText(text));
}

// An open failure already names the path, so only errors from Read get the path prefixed.
DrawHistory::LoadResult DrawHistory::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        LoadResult result;
        result.error = "cannot read " + path;
        return result;
    }
    LoadResult result = Read(LineReader::FromStream(file));
    if (!result.ok) result.error = path + ": " + result.error;
    return result;
}

// now is ignored. A history from Parse or Load holds at least one row, and the file's first row is
// its newest.
DrawRow DrawHistory::Newest(int64_t) const {
    return rows.front();
}

DrawRow DrawHistory::Coming(int64_t) const {
    const DrawRow& newest = rows.front();
    DrawRow coming;
    coming.tag = newest.tag;
    const std::optional<Period> period = Period::Parse(newest.period);
    // A period off the lottery's schedule, or unparsable, yields a row carrying only the newest
    // row's tag, with empty period and draw time.
    if (!period || !kLotteryDay.Holds(*period)) return coming;
    const Period next = period->Next(kLotteryDay.count);
    coming.period = next.Text();
    coming.drawTime = FormatDateTime(kLotteryDay.DrawTime(next));
    return coming;
}

std::vector<DrawRow> DrawHistory::Recent(int64_t, int count) const {
    // A negative count clamps to 0, and a count above the row count returns every row. For
    // example, count 5 with 3 rows returns 3.
    const size_t n = std::min(rows.size(), static_cast<size_t>(std::max(0, count)));
    return std::vector<DrawRow>(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n));
}

std::vector<DrawRow> DrawHistory::OnDate(int64_t, const CivilTime& date) const {
    std::vector<DrawRow> result;
    for (const DrawRow& row : rows) {
        const std::optional<CivilTime> day = DateOfRow(row);
        // Only year, month and day are compared, and rows without a readable date never match.
        if (day && day->year == date.year && day->month == date.month && day->day == date.day) {
            result.push_back(row);
        }
    }
    return result;
}

}  // namespace veltra
