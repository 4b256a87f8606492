// Reading the draw-history text, line by line.
#include "base/draw_history_text.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/gbk_text.h"
#include "base/period.h"
#include "base/text_split.h"

namespace veltra {
namespace {

// Refuses bytes below 0x20, DEL, the double quote and the backslash; bytes from 0x80 up, as in
// UTF-8 or GBK text, pass.
bool FieldIsSafe(std::string_view field) {
    return std::none_of(field.begin(), field.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '"' || c == '\\';
    });
}

}  // namespace

std::string TooLongLineText() {
    return "the line is longer than " + std::to_string(kMaxDrawHistoryLineBytes) +
           " bytes; the rest is not read";
}

bool IsDrawPeriod(std::string_view period) {
    const std::optional<Period> parsed = Period::Parse(period);
    return parsed && parsed->Serial() >= 1;
}

DrawHistoryLine ParseDrawHistoryLine(std::string_view line) {
    DrawHistoryLine result;
    // Tested on the raw bytes before any conversion, so a line of blanks and tabs, or an empty
    // line, is blank and never an error.
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
        result.blank = true;
        return result;
    }
    const std::optional<std::string> text = Utf8OrGbkToUtf8(line);
    if (!text) {
        result.error = "the line is neither UTF-8 nor GBK";
        return result;
    }
    const std::vector<std::string> fields = SplitText(*text, "|+|");
    // A line that ends in the separator is refused even when it splits into five fields.
    if (fields.size() != 5 || text->ends_with("|+|")) {
        result.error = "a draw needs five fields joined by |+|";
        return result;
    }
    if (!std::all_of(fields.begin(), fields.end(),
                     [](const std::string& field) { return FieldIsSafe(field); })) {
        result.error = "a field holds a control character, quote or backslash";
        return result;
    }
    // Only the period is checked here; the other fields are left to each caller.
    if (!IsDrawPeriod(fields[1])) {
        result.error = "the period is not a period number (yyyymmddNNN)";
        return result;
    }
    result.fields = {fields[0], fields[1], fields[2], fields[3], fields[4]};
    result.ok = true;
    return result;
}

DrawHistoryReader::DrawHistoryReader(LineReader::Source source)
    : lines(std::move(source), kMaxDrawHistoryLineBytes) {}

DrawHistoryReader::Status DrawHistoryReader::Next() {
    if (stopped) return Status::kEnd;
    for (;;) {
        const LineReader::Status status = lines.Next();
        if (status == LineReader::Status::kEnd) return Status::kEnd;
        if (status == LineReader::Status::kFailed) return Status::kFailed;
        // Made after the status because Number() already counts the line just read, a too long one
        // included.
        const std::string where = "line " + std::to_string(lines.Number()) + ": ";
        if (status == LineReader::Status::kTooLong) {
            error = where + TooLongLineText();
            // The reader stops mid-line after a too long line, so every later call gives kEnd.
            stopped = true;
            return Status::kBadRow;
        }
        std::string_view text = lines.Line();
        // Only the first line may start with the UTF-8 byte-order mark; anywhere else those bytes
        // go to parsing.
        if (lines.Number() == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        DrawHistoryLine line = ParseDrawHistoryLine(text);
        if (line.blank) continue;
        if (!line.ok) {
            error = where + line.error;
            // Unlike a too long line, a bad row does not stop reading: the next call goes on with
            // the next line.
            return Status::kBadRow;
        }
        row = std::move(line.fields);
        return Status::kRow;
    }
}

}  // namespace veltra
