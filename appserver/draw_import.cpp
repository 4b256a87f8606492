// Format detection, the three readers and the checks of one draw.
#include "appserver/draw_import.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "base/civil_time.h"
#include "base/draw_day.h"
#include "base/gbk_text.h"
#include "base/md5_hex.h"
#include "base/text_integer.h"
#include "base/text_split.h"

namespace veltra {
namespace {

using Json = nlohmann::json;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return lower;
}

// "1,2,3", "1 2 3" or "123" as "1,2,3"; nullopt for anything else.
std::optional<std::string> Faces(std::string_view text) {
    text = Trim(text);
    std::string digits;
    if (text.size() == 3) {
        digits = std::string(text);
    } else if (text.size() == 5 && text[1] == text[3] && (text[1] == ',' || text[1] == ' ')) {
        digits = {text[0], text[2], text[4]};
    } else {
        return std::nullopt;
    }
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '1' && c <= '6'; })) {
        return std::nullopt;
    }
    return std::string{digits[0], ',', digits[1], ',', digits[2]};
}

// A draw time "yyyy-mm-dd hh:mm:ss" (also with "/" in the date or without seconds).
std::optional<CivilTime> DrawTimeOf(std::string_view text) {
    std::string normal(Trim(text));
    const size_t space = normal.find(' ');
    if (space == std::string::npos) return std::nullopt;
    std::replace(normal.begin(), normal.begin() + static_cast<std::ptrdiff_t>(space), '/', '-');
    if (std::count(normal.begin() + static_cast<std::ptrdiff_t>(space), normal.end(), ':') == 1) {
        normal += ":00";
    }
    return ParseDateTime(normal);
}

// The fields of one CSV line: commas outside double quotes split, "" inside quotes is
// a quote. nullopt for an unterminated quote.
std::optional<std::vector<std::string>> CsvFields(std::string_view line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    if (quoted) return std::nullopt;
    return fields;
}

std::string TextOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    return {};
}

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines = SplitText(text, "\n");
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    return lines;
}

ImportRecord Refused(int number, std::string reason) {
    ImportRecord record;
    record.number = number;
    record.reason = std::move(reason);
    return record;
}

ImportRecord Checked(int number, std::string_view period, std::string_view drawTime,
                     std::string_view numbers, const DrawTimetable& timetable, int64_t now) {
    ImportRecord record;
    record.number = number;
    if (std::optional<std::string> why =
            DrawImport::Check(period, drawTime, numbers, timetable, now, &record.row)) {
        record.reason = std::move(*why);
        return record;
    }
    record.row.seed = std::to_string(DrawImport::DerivedSeed(record.row.period, record.row.numbers));
    record.ok = true;
    return record;
}

DrawImport::Result ParseHistory(const std::vector<std::string>& lines,
                                const DrawTimetable& timetable, int64_t now) {
    DrawImport::Result result;
    result.ok = true;
    result.format = DrawImport::Format::kHistory;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        const std::string& line = lines[i];
        if (Trim(line).empty()) continue;
        if (line.size() > DrawImport::kMaxLineBytes) {
            result.records.push_back(Refused(number, "the line is longer than 4096 bytes"));
            continue;
        }
        const std::vector<std::string> fields = SplitText(line, "|+|");
        if (fields.size() != 5) {
            result.records.push_back(Refused(number, "a draw needs five fields joined by |+|"));
            continue;
        }
        ImportRecord record = Checked(number, fields[1], fields[2], fields[3], timetable, now);
        if (record.ok) {
            const std::string_view seedText = Trim(fields[4]);
            int64_t seed = 0;
            const auto [end, ec] =
                std::from_chars(seedText.data(), seedText.data() + seedText.size(), seed);
            if (seedText.empty() || ec != std::errc() ||
                end != seedText.data() + seedText.size() || seed < INT32_MIN || seed > INT32_MAX) {
                record = Refused(number, "the seed is not a 32-bit whole number");
            } else {
                record.row.seed = std::to_string(seed);
            }
        }
        result.records.push_back(std::move(record));
    }
    return result;
}

DrawImport::Result ParseCsv(const std::vector<std::string>& lines, const DrawTimetable& timetable,
                            int64_t now) {
    DrawImport::Result result;
    result.format = DrawImport::Format::kCsv;
    size_t header = 0;
    while (header < lines.size() && Trim(lines[header]).empty()) ++header;
    if (header == lines.size()) {
        result.error = "no draws (an empty source)";
        return result;
    }
    const std::optional<std::vector<std::string>> names = CsvFields(lines[header]);
    int periodColumn = -1;
    int timeColumn = -1;
    int numbersColumn = -1;
    for (size_t c = 0; names && c < names->size(); ++c) {
        const std::string name = Lower(Trim((*names)[c]));
        const int column = static_cast<int>(c);
        if (name == "period" || name == "期号") periodColumn = column;
        if (name == "time" || name == "开奖时间") timeColumn = column;
        if (name == "numbers" || name == "开奖号码") numbersColumn = column;
    }
    if (periodColumn < 0 || timeColumn < 0 || numbersColumn < 0) {
        result.error = "line " + std::to_string(header + 1) +
                       ": the header names no period, time and numbers columns "
                       "(period,time,numbers or 期号,开奖时间,开奖号码)";
        return result;
    }
    const size_t needed = static_cast<size_t>(std::max({periodColumn, timeColumn, numbersColumn}));
    result.ok = true;
    for (size_t i = header + 1; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        if (Trim(lines[i]).empty()) continue;
        if (lines[i].size() > DrawImport::kMaxLineBytes) {
            result.records.push_back(Refused(number, "the line is longer than 4096 bytes"));
            continue;
        }
        const std::optional<std::vector<std::string>> fields = CsvFields(lines[i]);
        if (!fields) {
            result.records.push_back(Refused(number, "a quote is not closed"));
            continue;
        }
        if (fields->size() <= needed) {
            result.records.push_back(Refused(number, "the row has fewer columns than the header"));
            continue;
        }
        result.records.push_back(Checked(number, (*fields)[periodColumn], (*fields)[timeColumn],
                                         (*fields)[numbersColumn], timetable, now));
    }
    return result;
}

}  // namespace

DrawImport::Result DrawImport::Parse(std::string_view bytes, const DrawTimetable& timetable,
                                     int64_t now) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::string text;
    if (IsValidUtf8(bytes)) {
        text = std::string(bytes);
    } else if (std::optional<std::string> converted = GbkToUtf8(bytes)) {
        text = std::move(*converted);
    } else {
        Result result;
        result.error = "the text is neither UTF-8 nor GBK";
        return result;
    }
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && text[start] == '{') return ParseJson(text, timetable, now);
    const std::vector<std::string> lines = Lines(text);
    const auto firstLine = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& line) { return !Trim(line).empty(); });
    if (firstLine != lines.end() && firstLine->find("|+|") != std::string::npos) {
        return ParseHistory(lines, timetable, now);
    }
    return ParseCsv(lines, timetable, now);
}

DrawImport::Result DrawImport::ParseJson(std::string_view text, const DrawTimetable& timetable,
                                         int64_t now) {
    Result result;
    result.format = Format::kJson;
    const Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        result.error = "not JSON (an object with a \"data\" array expected)";
        return result;
    }
    const auto data = document.find("data");
    if (data == document.end() || !data->is_array()) {
        result.error = "the JSON object holds no \"data\" array";
        return result;
    }
    result.ok = true;
    int number = 0;
    for (const Json& item : *data) {
        ++number;
        if (!item.is_object()) {
            result.records.push_back(Refused(number, "the record is not an object"));
            continue;
        }
        const auto member = [&](const char* name) {
            const auto found = item.find(name);
            return found == item.end() ? std::string() : TextOf(*found);
        };
        result.records.push_back(Checked(number, member("expect"), member("opentime"),
                                         member("opencode"), timetable, now));
    }
    return result;
}

std::optional<std::string> DrawImport::Check(std::string_view period, std::string_view drawTime,
                                             std::string_view numbers,
                                             const DrawTimetable& timetable, int64_t now,
                                             DrawRow* row) {
    period = Trim(period);
    const auto quoted = [](std::string_view text) {
        return "\"" + std::string(text.substr(0, 40)) + (text.size() > 40 ? "…\"" : "\"");
    };
    if (period.size() != 11 || !std::all_of(period.begin(), period.end(), IsDigit)) {
        return "the period " + quoted(period) + " is not yyyymmddNNN";
    }
    const std::string periodText(period);
    const std::optional<Period> parsed = Period::Parse(periodText);
    if (!parsed) return "the period " + periodText + " names no date";
    const CivilTime day = parsed->Date();
    if (!timetable.Day().Holds(*parsed)) {
        return "the period " + periodText + " is not draw 1.." + std::to_string(timetable.Count()) +
               " of its day";
    }
    const std::optional<CivilTime> time = DrawTimeOf(drawTime);
    if (!time) return "the draw time " + quoted(Trim(drawTime)) + " is not yyyy-mm-dd hh:mm:ss";
    if (time->year != day.year || time->month != day.month || time->day != day.day) {
        return "the period " + periodText + " is not of the draw time's date " +
               FormatDateTime(*time).substr(0, 10);
    }
    // Draw times are the lottery's local times, whatever zone this machine keeps.
    if (LocalToUnix(*time, kLotteryDay.zone) > now + kFutureToleranceSeconds) {
        return "the draw time " + FormatDateTime(*time) + " is more than " +
               std::to_string(kFutureToleranceSeconds) + " seconds after the clock's " +
               FormatDateTime(LocalOfUnix(now, kLotteryDay.zone)) + " (a draw is stored once it is drawn)";
    }
    const std::optional<std::string> faces = Faces(numbers);
    if (!faces) return "the numbers " + quoted(Trim(numbers)) + " are not three faces 1..6";
    row->tag = kLotteryDay.tag;
    row->period = periodText;
    row->drawTime = FormatDateTime(*time);
    row->numbers = *faces;
    return std::nullopt;
}

int32_t DrawImport::DerivedSeed(std::string_view period, std::string_view numbers) {
    const std::string digest = Md5Hex(std::string(period) + "|" + std::string(numbers));
    const int32_t seed = WrapInt32(ParseNumber(digest.substr(0, 8), kBase16));
    return seed == 0 ? 1 : seed;
}

}  // namespace veltra
