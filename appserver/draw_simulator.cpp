// Schedule arithmetic on one running period index, and the dice drawn per period.
#include "appserver/draw_simulator.h"

#include <algorithm>

#include "base/compiler_warnings.h"
#include "base/lcg_random.h"
#include "base/md5_hex.h"
#include "base/text_integer.h"
#include "server/hex_text.h"

namespace veltra {
namespace {

// Rounds toward negative infinity, where C++ division truncates toward zero. For example,
// FloorDiv(-7, 10) is 0 - 1 = -1, so an instant just before demoFirstDraw falls in the interval
// before it.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

DrawSimulator::DrawSimulator(const LocalZone& zone, int64_t seed, const DrawDay& day)
    : zone(zone), seed(seed), day(day) {}

DrawSimulator::DrawSimulator(const LocalZone& zone, int64_t seed, int intervalSeconds,
                             int64_t startSeconds, const DrawDay& day)
    : zone(zone), seed(seed), day(day), interval(std::max(1, intervalSeconds)) {
    demoFirstIndex = Period(DayNumber(zone.ToLocal(startSeconds)), 1).Index(day.count);
    // This is the first multiple of interval strictly after startSeconds. With start 1000 and
    // interval 60 it is (16 + 1) × 60 = 1020, and with start 1020 it is 1080.
    demoFirstDraw = (FloorDiv(startSeconds, interval) + 1) * interval;
}

int64_t DrawSimulator::NewestIndex(int64_t now) const {
    // In a demo the index grows by one per interval and equals demoFirstIndex at demoFirstDraw.
    // One second earlier FloorDiv gives -1, which is the last period of the day before.
    if (interval > 0) return demoFirstIndex + FloorDiv(now - demoFirstDraw, interval);
    return day.NewestAt(zone.ToLocal(now)).Index(day.count);
}

DrawRow DrawSimulator::RowOf(int64_t index, bool withDraw) const {
    const Period period = Period::OfIndex(index, day.count);
    // In a demo the draw time is counted from demoFirstDraw by interval, so it need not fall on
    // the date written in the period text.
    const CivilTime drawTime =
        interval > 0 ? zone.ToLocal(demoFirstDraw + (index - demoFirstIndex) * interval)
                     : day.DrawTime(period);
    DrawRow row;
    row.tag = day.tag;
    row.period = period.Text();
    row.drawTime = FormatDateTime(drawTime);
    if (withDraw) DrawOf(row.period, &row.numbers, &row.seed);
    return row;
}

void DrawSimulator::DrawOf(const std::string& period, std::string* numbers,
                           std::string* drawSeed) const {
    // The first 8 hex digits of the digest seed the dice and the next 8 give the draw seed. Both
    // depend only on the simulator's seed and the period text.
    const std::string digest = Md5Hex(std::to_string(seed) + "|" + period);
    LcgRandom dice;
    dice.Seed(WrapInt32(ParseNumber(digest.substr(0, 8), kBase16)));
    *numbers = std::to_string(dice.Range(1, 6));
    VELTRA_GCC12_FALSE_RESTRICT_BEGIN
    for (int i = 0; i < 2; ++i) *numbers += "," + std::to_string(dice.Range(1, 6));
    VELTRA_GCC12_FALSE_RESTRICT_END
    int32_t value = WrapInt32(ParseNumber(digest.substr(8, 8), kBase16));
    // Zero is moved to 1, so a draw seed is never 0.
    if (value == 0) value = 1;
    *drawSeed = std::to_string(value);
}

DrawRow DrawSimulator::Newest(int64_t now) const {
    const int64_t index = NewestIndex(now);
    // NewestIndex is computed before taking the lock. The row is rebuilt only when the index
    // moves, and newestIndex starts at INT64_MIN so the first call fills the cache.
    std::lock_guard lock(newestLock);
    if (index != newestIndex) {
        newestRow = RowOf(index, true);
        newestIndex = index;
    }
    return newestRow;
}

DrawRow DrawSimulator::Coming(int64_t now) const {
    // The row is built with withDraw false, so the coming period gets no numbers or seed.
    return RowOf(NewestIndex(now) + 1, false);
}

std::vector<DrawRow> DrawSimulator::Recent(int64_t now, int count) const {
    std::vector<DrawRow> rows;
    const int64_t newest = NewestIndex(now);
    // Goes back one index per row with no lower bound, and a count of 0 or less gives no rows.
    for (int i = 0; i < count; ++i) rows.push_back(RowOf(newest - i, true));
    return rows;
}

std::vector<DrawRow> DrawSimulator::OnDate(int64_t now, const CivilTime& date) const {
    const int64_t first = Period(DayNumber(date), 1).Index(day.count);
    // The day's last period, or the newest one drawn if that is earlier. For a date whose first
    // period is not yet drawn, last < first and no rows come back.
    const int64_t last = std::min(first + day.count - 1, NewestIndex(now));
    std::vector<DrawRow> rows;
    for (int64_t index = last; index >= first; --index) rows.push_back(RowOf(index, true));
    return rows;
}

}  // namespace veltra
