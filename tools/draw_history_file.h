// Reads a draw history in the draw-list format: one draw per line (CR LF or LF),
// five fields joined by "|+|" (tag, period, draw time, numbers, seed), newest first.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "draws/draw_record.h"

namespace veltra {

// The longest line read: a draw's line is well under a hundred bytes, and a line of
// any length would otherwise be held whole in memory.
inline constexpr size_t kMaxHistoryLineBytes = 1024;

struct DrawHistory {
    bool ok = false;
    bool readFailed = false;        // the stream could not be read (not a bad line)
    std::vector<DrawRecord> draws;  // newest first, as in the text
    std::string error;              // when not ok: which line is wrong and why
};

// Empty lines are skipped; any other line must hold exactly five fields, a period
// number (decimal digits, the last two the serial of the day, 01 or more) and three
// faces 1..6 joined by ",", and be at most kMaxHistoryLineBytes long. The first bad
// line ends the reading, its number in the error.
DrawHistory ParseDrawHistory(std::string_view text);

// The same read from a stream piece by piece: memory stays bounded by the draws and
// one line, however long a line is.
DrawHistory ReadDrawHistory(std::istream& in);

}  // namespace veltra
