// Spans are views into the caller's history: choosing one copies nothing.
#include "stats/draw_span.h"

#include <algorithm>

namespace veltra {

// last takes the tail, which holds the newest draws because history is oldest first.
std::span<const DiceDraw> NewestDraws(std::span<const DiceDraw> history, size_t n) {
    return history.last(std::min(n, history.size()));
}

// lower_bound finds the first draw not before firstDay. upper_bound then searches from there for
// the first draw after lastDay, so a firstDay later than lastDay gives an empty span.
std::span<const DiceDraw> DrawsOfDays(std::span<const DiceDraw> history, std::string_view firstDay,
                                      std::string_view lastDay) {
    const auto begin =
        std::lower_bound(history.begin(), history.end(), firstDay,
                         [](const DiceDraw& d, std::string_view day) { return d.day < day; });
    const auto end =
        std::upper_bound(begin, history.end(), lastDay,
                         [](std::string_view day, const DiceDraw& d) { return day < d.day; });
    return {begin, end};
}

}  // namespace veltra
