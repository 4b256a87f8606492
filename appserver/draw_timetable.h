// The lottery day's timetable of a draw store: the draw day it serves, read from its
// command-line text and written as the texts the server hands out; the coming period
// follows from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "appserver/draw_row.h"
#include "appserver/local_zone.h"
#include "base/draw_day.h"

namespace veltra {

class DrawTimetable {
  public:
    // The lottery's own day (08:30, every 600 s, 82 draws).
    DrawTimetable() = default;
    explicit DrawTimetable(const DrawDay& day) : day(day) {}

    // Reads "FIRST,INTERVAL,COUNT": FIRST a time of day "hh:mm" or "hh:mm:ss",
    // INTERVAL 1..86400 seconds, COUNT 1..999 draws, the last draw on the same day;
    // the tag and the zone are the lottery's. nullopt (error says why) otherwise.
    static std::optional<DrawTimetable> Parse(std::string_view text, std::string* error);
    // The text Parse reads back into this timetable: "08:30,600,82".
    std::string Text() const;

    const DrawDay& Day() const { return day; }
    int FirstSecond() const { return day.firstSecond; }
    int Interval() const { return day.interval; }
    int Count() const { return day.count; }

    // The period whose draw comes first after `now` (Unix seconds) in the zone: tag,
    // period number yyyymmddNNN and its draw time; after the day's last draw, the next
    // day's first.
    DrawRow Coming(int64_t now, const LocalZone& zone) const;

    // What "getInit" answers: "jlk3| |COUNT| |FIRST| |LAST| |INTERVAL".
    std::string ScheduleText() const;
    // One line in Chinese describing the timetable, for the advert page; namingTheZone
    // adds that the times are Beijing time.
    std::string Description(bool namingTheZone = true) const;

    // The texts of a fast demo day of the same numbering, one draw every `interval`
    // seconds: what "getInit" answers (no first and last draw) and the advert's line.
    std::string DemoScheduleText(int interval) const;
    std::string DemoDescription(int interval) const;

  private:
    DrawDay day = kLotteryDay;
};

// A sentence in Chinese for an interval: "10 分钟", "20 秒", "1 小时 5 分钟".
std::string ChineseDuration(int seconds);

}  // namespace veltra
