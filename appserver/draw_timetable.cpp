// Timetable arithmetic in the lottery's zone.
#include "appserver/draw_timetable.h"

#include <charconv>
#include <cstdio>

#include "base/civil_time.h"

namespace veltra {
namespace {

std::optional<int> WholeNumber(std::string_view text, int min, int max) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min ||
        value > max) {
        return std::nullopt;
    }
    return value;
}

std::string TimeOfDay(int second) {
    char text[16];
    // Splits a second of the day into hh:mm:ss. For example, 30600 gives 30600/3600 = 8 and
    // 30600/60%60 = 30, which prints "08:30:00".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", second / 3600, second / 60 % 60,
                  second % 60);
    return text;
}

// "hh:mm", or "hh:mm:ss" when the seconds are not whole minutes.
std::string ShortTimeOfDay(int second) {
    // Keeps the first 5 characters when the seconds are zero and all 8 otherwise, so 30600 gives
    // "08:30" and 30615 gives "08:30:15".
    return TimeOfDay(second).substr(0, second % 60 ? 8 : 5);
}

}  // namespace

std::optional<DrawTimetable> DrawTimetable::Parse(std::string_view text, std::string* error) {
    const auto fail = [&](const std::string& why) -> std::optional<DrawTimetable> {
        if (error) *error = "bad timetable \"" + std::string(text) + "\": " + why;
        return std::nullopt;
    };
    // Needs exactly two commas. comma2 stays npos when the first comma is missing, and a third
    // comma is refused, so "08:30,600" and "08:30,600,82,1" both fail.
    const size_t comma1 = text.find(',');
    const size_t comma2 = comma1 == std::string_view::npos ? comma1 : text.find(',', comma1 + 1);
    if (comma2 == std::string_view::npos || text.find(',', comma2 + 1) != std::string_view::npos) {
        return fail("FIRST,INTERVAL,COUNT expected");
    }
    const std::string_view first = text.substr(0, comma1);
    std::optional<int> hour;
    std::optional<int> minute;
    // second starts at 0 so that an "hh:mm" FIRST passes the check below. hour and minute stay
    // empty unless the shape matches, so any other shape fails there with the same message.
    std::optional<int> second = 0;
    // The size test comes first, so first[2] and, for size 8, first[5] are known to exist before
    // they are read.
    if ((first.size() == 5 || first.size() == 8) && first[2] == ':' &&
        (first.size() == 5 || first[5] == ':')) {
        hour = WholeNumber(first.substr(0, 2), 0, 23);
        minute = WholeNumber(first.substr(3, 2), 0, 59);
        if (first.size() == 8) second = WholeNumber(first.substr(6, 2), 0, 59);
    }
    if (!hour || !minute || !second) return fail("the first draw is a time of day hh:mm");
    const std::optional<int> interval =
        WholeNumber(text.substr(comma1 + 1, comma2 - comma1 - 1), 1, 86400);
    if (!interval) return fail("the interval is 1..86400 seconds");
    const std::optional<int> count = WholeNumber(text.substr(comma2 + 1), 1, 999);
    if (!count) return fail("the draws a day are 1..999");
    DrawTimetable timetable;
    timetable.day.firstSecond = *hour * 3600 + *minute * 60 + *second;
    timetable.day.interval = *interval;
    timetable.day.count = *count;
    // The last draw falls at first + (count-1)*interval, computed in 64 bits. The default day
    // (08:30, 600 s, 82 draws) ends at 30600 + 81*600 = 79200, which is 22:00:00 and below 86400,
    // so it is accepted.
    if (timetable.day.firstSecond + static_cast<int64_t>(*count - 1) * *interval >= 86400) {
        return fail("the last draw falls on the next day");
    }
    return timetable;
}

std::string DrawTimetable::Text() const {
    // The result reads back through Parse unchanged, because ShortTimeOfDay drops only a zero
    // seconds field, and Parse fills that field in as 0.
    return ShortTimeOfDay(day.firstSecond) + "," + std::to_string(day.interval) + "," +
           std::to_string(day.count);
}

DrawRow DrawTimetable::Coming(int64_t now, const LocalZone& zone) const {
    // Converts now to a local date-time in the given zone and lets the draw day choose the next
    // period. The row's draw time is that period's local time as text.
    const Period coming = day.ComingAt(zone.ToLocal(now));
    DrawRow row;
    row.tag = day.tag;
    row.period = coming.Text();
    row.drawTime = FormatDateTime(day.DrawTime(coming));
    return row;
}

std::string DrawTimetable::ScheduleText() const {
    // Joins the tag, the count, the first and last draw as full hh:mm:ss, and the interval in
    // seconds, with "| |" between fields.
    return std::string(day.tag) + "| |" + std::to_string(day.count) + "| |" +
           TimeOfDay(day.firstSecond) + "| |" + TimeOfDay(day.LastSecond()) + "| |" +
           std::to_string(day.interval);
}

std::string DrawTimetable::Description(bool namingTheZone) const {
    const std::string first = ShortTimeOfDay(day.firstSecond);
    const std::string last = ShortTimeOfDay(day.LastSecond());
    const std::string end = namingTheZone ? "（北京时间）。" : "。";
    // With a single draw the line names only its time; otherwise it gives the count, the first and
    // last draw, and the interval in the words of ChineseDuration.
    if (day.count == 1) return "每天 1 期，" + first + " 开奖" + end;
    return "每天 " + std::to_string(day.count) + " 期，" + first + " 至 " + last + " 每 " +
           ChineseDuration(day.interval) + "开奖一次" + end;
}

std::string DrawTimetable::DemoScheduleText(int interval) const {
    // Uses the same field layout as ScheduleText, but leaves the first and last draw empty and
    // takes the given interval instead of the day's.
    return std::string(day.tag) + "| |" + std::to_string(day.count) + "| || || |" +
           std::to_string(interval);
}

std::string DrawTimetable::DemoDescription(int interval) const {
    return "演示模式：每 " + ChineseDuration(interval) + "开奖一次，每天 " +
           std::to_string(day.count) + " 期。";
}

std::string ChineseDuration(int seconds) {
    std::string text;
    const auto part = [&](int value, const char* unit) {
        if (value == 0) return;
        if (!text.empty()) text += " ";
        text += std::to_string(value) + " " + unit;
    };
    // Adds hours, minutes and seconds only when nonzero, separated by spaces: 3900 gives "1 小时 5
    // 分钟" and 600 gives "10 分钟". Zero gives an empty string.
    part(seconds / 3600, "小时");
    part(seconds / 60 % 60, "分钟");
    part(seconds % 60, "秒");
    return text;
}

}  // namespace veltra
