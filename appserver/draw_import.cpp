// Format detection, the three readers and the checks of one draw.
#include "appserver/draw_import.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <nlohmann/json.hpp>

#include "base/civil_time.h"
#include "base/dice_faces.h"
#include "base/draw_day.h"
#include "base/draw_history_text.h"
#include "base/gbk_text.h"
#include "base/md5_hex.h"
#include "base/text_case.h"
#include "base/text_integer.h"
#include "base/text_trim.h"

namespace veltra {
namespace {

using Json = nlohmann::json;

// This test is ASCII only, with no locale.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "1,2,3", "1 2 3" or "123" as "1,2,3"; nullopt for anything else.
std::optional<std::string> Faces(std::string_view text) {
    // For example, "1 2 3" and "1,2,3" both become "1,2,3", and "123" becomes "1,2,3". "1,2 3" is
    // refused because both separators must match. Any three characters pass the shape test,
    // leaving the face check to FacesOfNumbers.
    text = Trim(text, kLineBlanks);
    std::string numbers;
    if (text.size() == 3) {
        numbers = {text[0], ',', text[1], ',', text[2]};
    } else if (text.size() == 5 && text[1] == text[3] && (text[1] == ',' || text[1] == ' ')) {
        numbers = {text[0], ',', text[2], ',', text[4]};
    } else {
        return std::nullopt;
    }
    if (!FacesOfNumbers(numbers)) return std::nullopt;
    return numbers;
}

// A draw time "yyyy-mm-dd hh:mm:ss" (also with "/" in the date or without seconds).
std::optional<CivilTime> DrawTimeOf(std::string_view text) {
    // For example, "2024/03/15 09:10" becomes "2024-03-15 09:10:00". Slashes are replaced only
    // before the first space. Seconds are appended when the time part holds exactly one colon.
    std::string normal(Trim(text, kLineBlanks));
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
    // fields starts with one empty field, so an empty line yields one empty field. For example,
    // a,"b,""c""" gives a and b,"c". A quote opens quoting even in the middle of a field.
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

// Integers become decimal text, so "expect": 20240315012 reads like the string. Floats, booleans
// and null become empty text, which Check then refuses.
std::string TextOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    return {};
}

// ok stays false, and row is left default.
ImportRecord Refused(int number, std::string reason) {
    ImportRecord record;
    record.number = number;
    record.reason = std::move(reason);
    return record;
}

// Check fills row only when every check passes, and the seed is then derived from the normalized
// period and numbers.
ImportRecord Checked(int number, std::string_view period, std::string_view drawTime,
                     std::string_view numbers, const DrawTimetable& timetable, int64_t now) {
    ImportRecord record;
    record.number = number;
    if (std::optional<std::string> why =
            DrawImport::Check(period, drawTime, numbers, timetable, now, &record.row)) {
        record.reason = std::move(*why);
        return record;
    }
    record.row.seed =
        std::to_string(DrawImport::DerivedSeed(record.row.period, record.row.numbers));
    record.ok = true;
    return record;
}

// One row of our history format: the format's own checks, then a draw's.
ImportRecord HistoryRecord(int number, std::string_view line, const DrawTimetable& timetable,
                           int64_t now) {
    // For a history row, the file's own seed replaces the derived one. It must be a whole decimal
    // number within the int32 range, after trimming; from_chars refuses a leading "+".
    const DrawHistoryLine parsed = ParseDrawHistoryLine(line);
    if (!parsed.ok) return Refused(number, parsed.error);
    const DrawHistoryFields& fields = parsed.fields;
    ImportRecord record =
        Checked(number, fields.period, fields.drawTime, fields.numbers, timetable, now);
    if (record.ok) {
        const std::string_view seedText = Trim(fields.seed, kLineBlanks);
        int64_t seed = 0;
        const auto [end, ec] =
            std::from_chars(seedText.data(), seedText.data() + seedText.size(), seed);
        if (seedText.empty() || ec != std::errc() || end != seedText.data() + seedText.size() ||
            seed < INT32_MIN || seed > INT32_MAX) {
            return Refused(number, "the seed is not a 32-bit whole number");
        }
        record.row.seed = std::to_string(seed);
    }
    return record;
}

}  // namespace

// Records from every batch are kept, including those before a source error. ok reflects only
// source-level errors: refused records do not clear it.
DrawImport::Result DrawImport::Parse(std::string_view bytes, const DrawTimetable& timetable,
                                     int64_t now) {
    LineReader lines(LineReader::FromText(bytes), kMaxLineBytes);
    Reader reader(lines, timetable, now);
    Result result;
    std::vector<ImportRecord> batch;
    while (reader.Next(&batch)) {
        std::move(batch.begin(), batch.end(), std::back_inserter(result.records));
    }
    result.format = reader.SourceFormat();
    result.error = reader.Error();
    result.ok = result.error.empty();
    return result;
}

// lines and timetable are held by reference and must outlive the reader.
DrawImport::Reader::Reader(LineReader& lines, const DrawTimetable& timetable, int64_t now)
    : lines(lines), timetable(timetable), now(now) {}

// Reads up to the first line that is not blank, which tells the format (and is the
// header of a CSV source or the first row of a history source).
bool DrawImport::Reader::Start() {
    for (;;) {
        const LineReader::Status status = lines.Next();
        if (status == LineReader::Status::kEnd) {
            error = "no draws (an empty source)";
            return false;
        }
        if (status == LineReader::Status::kFailed) {
            error = "cannot read the source";
            return false;
        }
        std::string_view raw = lines.Line();
        if (lines.Number() == 1 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
        if (Trim(raw, kLineBlanks).empty() && status == LineReader::Status::kLine) continue;
        const std::string where = "line " + std::to_string(lines.Number()) + ": ";
        // A first non-blank line starting with "{" makes the whole source one JSON document. This
        // is tested before the too-long check, so a long JSON line is still read on.
        if (Trim(raw, kLineBlanks).starts_with('{')) {
            // One JSON document, read whole within its bound.
            format = Format::kJson;
            std::string bytes(raw);
            // The newline is restored only after a complete line. The rest is appended with at
            // most kMaxJsonBytes in total.
            if (status == LineReader::Status::kLine) bytes += '\n';
            if (!lines.ReadRest(&bytes, kMaxJsonBytes - bytes.size())) {
                // A document that reached the bound is told apart from a read failure by its size.
                error = bytes.size() >= kMaxJsonBytes ? "the JSON document is larger than " +
                                                            std::to_string(kMaxJsonBytes) + " bytes"
                                                      : "cannot read the source";
                return false;
            }
            const std::optional<std::string> text = Utf8OrGbkToUtf8(std::move(bytes));
            if (!text) {
                error = "the text is neither UTF-8 nor GBK";
                return false;
            }
            // Every JSON record is checked here at once, then handed out in batches by NextJson.
            Result parsed = ParseJson(*text, timetable, now);
            if (!parsed.ok) {
                error = std::move(parsed.error);
                return false;
            }
            jsonRecords = std::move(parsed.records);
            return true;
        }
        if (status == LineReader::Status::kTooLong) {
            error = where + TooLongLineText();
            return false;
        }
        const std::optional<std::string> text = Utf8OrGbkToUtf8(raw);
        // History lines are recognised by "|+|" in the converted text, but HistoryRecord receives
        // the raw bytes, as later history lines do.
        if (text && text->find("|+|") != std::string::npos) {
            format = Format::kHistory;
            first = HistoryRecord(lines.Number(), raw, timetable, now);
            return true;
        }
        if (!text) {
            error = where + "the text is neither UTF-8 nor GBK";
            return false;
        }
        // Header names match case-insensitively in English, or exactly in Chinese, and a repeated
        // name takes its last column. An unclosed quote gives no names, so the header error
        // follows.
        format = Format::kCsv;
        const std::optional<std::vector<std::string>> names = CsvFields(*text);
        for (size_t c = 0; names && c < names->size(); ++c) {
            const std::string_view name = Trim((*names)[c], kLineBlanks);
            const int column = static_cast<int>(c);
            if (EqualsNoCase(name, "period") || name == "期号") periodColumn = column;
            if (EqualsNoCase(name, "time") || name == "开奖时间") timeColumn = column;
            if (EqualsNoCase(name, "numbers") || name == "开奖号码") numbersColumn = column;
        }
        if (periodColumn < 0 || timeColumn < 0 || numbersColumn < 0) {
            error = where +
                    "the header names no period, time and numbers columns "
                    "(period,time,numbers or 期号,开奖时间,开奖号码)";
            return false;
        }
        return true;
    }
}

bool DrawImport::Reader::NextJson(std::vector<ImportRecord>* batch) {
    // With a bound of 100, for example, 250 records go out as 100, 100 and 50. The vector is then
    // freed, and the next call finds n of 0 and returns false.
    const size_t n = std::min(kBatchRecords, jsonRecords.size() - jsonNext);
    const auto from = jsonRecords.begin() + static_cast<std::ptrdiff_t>(jsonNext);
    batch->assign(std::make_move_iterator(from),
                  std::make_move_iterator(from + static_cast<std::ptrdiff_t>(n)));
    jsonNext += n;
    if (jsonNext == jsonRecords.size()) {
        std::vector<ImportRecord>().swap(jsonRecords);
        jsonNext = 0;
    }
    return n > 0;
}

// Start runs on the first call only. Any failure there ends reading with an empty batch and false.
// A pending first history row leads the first batch.
bool DrawImport::Reader::Next(std::vector<ImportRecord>* batch) {
    batch->clear();
    if (done) return false;
    if (!started) {
        started = true;
        if (!Start()) {
            done = true;
            return false;
        }
    }
    if (format == Format::kJson) {
        if (!NextJson(batch)) done = true;
        return !done;
    }
    if (first) {
        batch->push_back(std::move(*first));
        first.reset();
    }
    // needed is the largest column index, so a row must have more fields than that. For example,
    // columns 0, 2 and 1 need at least 3 fields.
    const size_t needed = static_cast<size_t>(std::max({periodColumn, timeColumn, numbersColumn}));
    while (batch->size() < kBatchRecords) {
        const LineReader::Status status = lines.Next();
        if (status == LineReader::Status::kEnd) {
            done = true;
            break;
        }
        if (status == LineReader::Status::kFailed) {
            error = "cannot read the source after line " + std::to_string(lines.Number());
            done = true;
            break;
        }
        const int number = lines.Number();
        // A too-long line is refused, and reading stops there: no line after it is read.
        if (status == LineReader::Status::kTooLong) {
            batch->push_back(Refused(number, TooLongLineText()));
            done = true;
            break;
        }
        // Blank lines produce no record, but later records keep their true line numbers.
        if (Trim(lines.Line(), kLineBlanks).empty()) continue;
        if (format == Format::kHistory) {
            batch->push_back(HistoryRecord(number, lines.Line(), timetable, now));
            continue;
        }
        const std::optional<std::string> text = Utf8OrGbkToUtf8(lines.Line());
        if (!text) {
            batch->push_back(Refused(number, "the line is neither UTF-8 nor GBK"));
            continue;
        }
        const std::optional<std::vector<std::string>> fields = CsvFields(*text);
        if (!fields) {
            batch->push_back(Refused(number, "a quote is not closed"));
        } else if (fields->size() <= needed) {
            batch->push_back(Refused(number, "the row has fewer columns than the header"));
        } else {
            batch->push_back(Checked(number, (*fields)[periodColumn], (*fields)[timeColumn],
                                     (*fields)[numbersColumn], timetable, now));
        }
    }
    // The loop ends only with a full batch or done, so a last non-empty batch returns true and the
    // following call returns false.
    return !batch->empty() || !done;
}

DrawImport::Result DrawImport::ParseJson(std::string_view text, const DrawTimetable& timetable,
                                         int64_t now) {
    Result result;
    result.format = Format::kJson;
    // Parsing without exceptions turns malformed text into a discarded value instead of throwing.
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
    // ok holds once a "data" array exists, even if every record is refused. Records are numbered
    // by position from 1, and missing members read as empty text.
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

// The checks run in order: period shape, a real date, a draw number in the timetable's day, draw
// time format, same date, not in the future, faces. The first failure is returned. quoted shows at
// most 40 bytes.
std::optional<std::string> DrawImport::Check(std::string_view period, std::string_view drawTime,
                                             std::string_view numbers,
                                             const DrawTimetable& timetable, int64_t now,
                                             DrawRow* row) {
    period = Trim(period, kLineBlanks);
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
    if (!time) {
        return "the draw time " + quoted(Trim(drawTime, kLineBlanks)) +
               " is not yyyy-mm-dd hh:mm:ss";
    }
    // For example, period 20240315012 with draw time 2024-03-16 08:00:00 is refused.
    if (time->year != day.year || time->month != day.month || time->day != day.day) {
        return "the period " + periodText + " is not of the draw time's date " +
               FormatDateTime(*time).substr(0, 10);
    }
    // Draw times are the lottery's local times, whatever zone this machine keeps.
    if (LocalToUnix(*time, kLotteryDay.zone) > now + kFutureToleranceSeconds) {
        // A draw time more than kFutureToleranceSeconds past now, read in the lottery's zone, is
        // refused.
        return "the draw time " + FormatDateTime(*time) + " is more than " +
               std::to_string(kFutureToleranceSeconds) + " seconds after the clock's " +
               FormatDateTime(LocalOfUnix(now, kLotteryDay.zone)) +
               " (a draw is stored once it is drawn)";
    }
    const std::optional<std::string> faces = Faces(numbers);
    if (!faces) {
        return "the numbers " + quoted(Trim(numbers, kLineBlanks)) + " are not three faces 1..6";
    }
    // The tag comes from kLotteryDay, not the timetable, and the draw time is stored normalized to
    // yyyy-mm-dd hh:mm:ss.
    row->tag = kLotteryDay.tag;
    row->period = periodText;
    row->drawTime = FormatDateTime(*time);
    row->numbers = *faces;
    return std::nullopt;
}

// The MD5 hex of "period|numbers" gives its first 8 hex digits, a value of at most 32 bits, which
// WrapInt32 brings into int32. A result of 0, as from a digest starting with eight zeros, becomes
// 1, so a derived seed is never 0.
int32_t DrawImport::DerivedSeed(std::string_view period, std::string_view numbers) {
    const std::string digest = Md5Hex(std::string(period) + "|" + std::string(numbers));
    const int32_t seed = WrapInt32(ParseNumber(digest.substr(0, 8), kBase16));
    return seed == 0 ? 1 : seed;
}

}  // namespace veltra
