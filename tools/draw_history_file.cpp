// Draw history parsing for the replay tool.
#include "tools/draw_history_file.h"

#include <algorithm>
#include <istream>

#include "base/text_integer.h"
#include "base/text_split.h"

namespace veltra {
namespace {

constexpr size_t kMostPeriodDigits = 20;

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits only, the serial of the day (its last two) from 01 on.
bool IsPeriodNumber(std::string_view period) {
    if (period.empty() || period.size() > kMostPeriodDigits || !AllDigits(period)) return false;
    const std::string_view serial = period.size() > 2 ? period.substr(period.size() - 2) : period;
    return serial.find_first_not_of('0') != std::string_view::npos;
}

// "a,b,c" with each a face 1..6.
bool AreThreeFaces(std::string_view numbers) {
    const std::vector<std::string> faces = SplitText(numbers, ",");
    return faces.size() == 3 && std::all_of(faces.begin(), faces.end(), [](const std::string& f) {
               return f.size() == 1 && f[0] >= '1' && f[0] <= '6';
           });
}

// Takes the history line by line and stops at the first bad one.
class HistoryBuilder {
  public:
    // One line without its LF; false once a line was bad.
    bool Line(std::string_view line) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxHistoryLineBytes) return Fail(TooLongText());
        if (line.empty()) return true;
        const std::vector<std::string> fields = SplitText(line, "|+|");
        if (fields.size() != 5) {
            return Fail("expected 5 fields joined by |+|, found " + std::to_string(fields.size()));
        }
        if (!IsPeriodNumber(fields[1])) {
            return Fail(
                "the period is not a period number (decimal digits, ending in the "
                "serial of the day)");
        }
        if (!AreThreeFaces(fields[3])) {
            return Fail("the numbers are not three faces 1..6 joined by \",\"");
        }
        DrawRecord record;
        record.tag = fields[0];
        record.period = fields[1];
        record.drawTime = fields[2];
        record.numbers = fields[3];
        record.seed = Int32OfText(fields[4]);
        history.draws.push_back(std::move(record));
        return true;
    }
    // The next line has grown past the limit before its end was read.
    void NextLineTooLong() {
        ++lineNumber;
        Fail(TooLongText());
    }
    DrawHistory Finish() {
        if (history.error.empty()) history.ok = true;
        return std::move(history);
    }

  private:
    static std::string TooLongText() {
        return "longer than " + std::to_string(kMaxHistoryLineBytes) + " bytes";
    }
    bool Fail(const std::string& why) {
        history.error = "line " + std::to_string(lineNumber) + ": " + why;
        history.draws.clear();
        return false;
    }

    DrawHistory history;
    int lineNumber = 0;
};

}  // namespace

DrawHistory ParseDrawHistory(std::string_view text) {
    HistoryBuilder builder;
    for (const std::string& line : SplitText(text, "\n")) {
        if (!builder.Line(line)) break;
    }
    return builder.Finish();
}

DrawHistory ReadDrawHistory(std::istream& in) {
    HistoryBuilder builder;
    std::string pending;  // the start of a line whose end has not arrived yet
    char buffer[64 * 1024];
    bool good = true;
    while (good && in) {
        in.read(buffer, sizeof buffer);
        const std::string_view chunk(buffer, static_cast<size_t>(in.gcount()));
        size_t start = 0;
        for (size_t end = chunk.find('\n'); good && end != std::string_view::npos;
             end = chunk.find('\n', start)) {
            pending.append(chunk.substr(start, end - start));
            good = builder.Line(pending);
            pending.clear();
            start = end + 1;
        }
        if (!good) break;
        pending.append(chunk.substr(start));
        // Room for the CR before the LF; anything longer cannot be a line to keep.
        if (pending.size() > kMaxHistoryLineBytes + 1) {
            builder.NextLineTooLong();
            return builder.Finish();
        }
    }
    if (in.bad()) {
        DrawHistory failed;
        failed.readFailed = true;
        return failed;
    }
    if (good && !pending.empty()) builder.Line(pending);
    return builder.Finish();
}

}  // namespace veltra
