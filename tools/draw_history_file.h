// The replay tool's draw history: the draw-history text (base/draw_history_text.h)
// read into the plan engine's draw records, newest first.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "draws/draw_record.h"

namespace veltra {

struct ReplayHistory {
    bool ok = false;
    bool readFailed = false;        // the stream could not be read (not a bad line)
    std::vector<DrawRecord> draws;  // newest first, as in the text
    std::string error;              // when not ok: which line is wrong and why
};

// Every line must be a row the history format accepts, with three faces 1..6 joined
// by "," as its numbers; blank lines are skipped. The first bad line ends the reading,
// its number in the error.
ReplayHistory ParseDrawHistory(std::string_view text);

// The same read from a stream, line by line: memory stays bounded by the draws and one
// line, however long a line is.
ReplayHistory ReadDrawHistory(std::istream& in);

}  // namespace veltra
