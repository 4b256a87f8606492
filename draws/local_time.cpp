// Local date-time texts.
#include "draws/local_time.h"

#include "base/regex.h"
#include "base/text_integer.h"

namespace veltra {

// The pattern is built once, on first use. "2024年1月5日 08:30" matches as 2024, 1, 5, 08, 30, with
// no seconds group.
std::optional<CivilTime> ParseLocalDateTime(std::string_view text) {
    static const Regex pattern(
        "\\s*(\\d{4})\\s*(?:[-/.]|年)\\s*(\\d{1,2})\\s*(?:[-/.]|月)\\s*(\\d{1,2})\\s*日?"
        "(?:(?:\\s+|T)(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*");
    const auto m = pattern.WholeMatch(text);
    if (!m) return std::nullopt;
    CivilTime t;
    t.year = static_cast<int>(IntegerOfText(m->Group(1)));
    t.month = static_cast<int>(IntegerOfText(m->Group(2)));
    t.day = static_cast<int>(IntegerOfText(m->Group(3)));
    t.hour = static_cast<int>(IntegerOfText(m->Group(4)));
    t.minute = static_cast<int>(IntegerOfText(m->Group(5)));
    t.second = static_cast<int>(IntegerOfText(m->Group(6)));
    // The pattern bounds only the digit counts, so the ranges are checked here. Digits alone
    // cannot be negative, so hour, minute and second need only upper bounds.
    if (t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 ||
        t.second > 59) {
        return std::nullopt;
    }
    return t;
}

}  // namespace veltra
