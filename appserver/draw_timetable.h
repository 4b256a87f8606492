// The lottery day's timetable of a draw store: the first draw's time of day, the
// seconds between draws and the draws a day; the coming period follows from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "appserver/draw_row.h"
#include "appserver/local_zone.h"

namespace veltra {

class DrawTimetable {
  public:
    // 08:30, every 600 s, 82 draws: the lottery's own day.
    DrawTimetable() = default;

    // Reads "FIRST,INTERVAL,COUNT": FIRST a time of day "hh:mm" or "hh:mm:ss",
    // INTERVAL 1..86400 seconds, COUNT 1..999 draws, the last draw on the same day.
    // nullopt (error says why) otherwise.
    static std::optional<DrawTimetable> Parse(std::string_view text, std::string* error);

    int FirstSecond() const { return firstSecond; }
    int Interval() const { return interval; }
    int Count() const { return count; }

    // The period whose draw comes first after `now` (Unix seconds) in the zone: tag,
    // period number yyyymmddNNN and its draw time; after the day's last draw, the next
    // day's first.
    DrawRow Coming(int64_t now, const LocalZone& zone) const;

    // What "getInit" answers: "jlk3| |COUNT| |FIRST| |LAST| |INTERVAL".
    std::string ScheduleText() const;
    // One line in Chinese describing the timetable, for the advert page.
    std::string Description() const;

  private:
    int firstSecond = 8 * 3600 + 30 * 60;
    int interval = 600;
    int count = 82;
};

// A sentence in Chinese for an interval: "10 分钟", "20 秒", "1 小时 5 分钟".
std::string ChineseDuration(int seconds);

}  // namespace veltra
