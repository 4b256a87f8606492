// The draw-history text: one draw per line (CR LF or LF), five fields joined by "|+|"
// (tag, period, draw time, numbers, seed), newest first. The one reader of the format
// for the local server's history file, the importer and the replay tool; each adds
// the checks of its own use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/line_reader.h"

namespace veltra {

// The longest line of a history (a draw's line is about 60 bytes). A longer line is
// refused as soon as that much of it is read, and the text is not read further.
inline constexpr size_t kMaxDrawHistoryLineBytes = 4096;

// The refusal of a line longer than that: "the line is longer than 4096 bytes; the
// rest is not read".
std::string TooLongLineText();

// One line's five fields as written.
struct DrawHistoryFields {
    std::string tag;
    std::string period;
    std::string drawTime;
    std::string numbers;
    std::string seed;
};

struct DrawHistoryLine {
    bool ok = false;
    bool blank = false;  // only blanks and tabs: no draw, not an error either
    DrawHistoryFields fields;
    std::string error;  // when neither ok nor blank: why the line is refused
};

// Reads one line (without its LF or CR LF). The text is UTF-8, or GBK (converted to
// UTF-8); a line holds exactly five fields joined by "|+|" (a sixth, even empty, is
// refused), none with a control character, quote or backslash (they could not travel
// in the draw list), and its period is a period number: yyyymmddNNN with a real date
// and NNN from 001.
DrawHistoryLine ParseDrawHistoryLine(std::string_view line);

// True for a period number as above: Period::Parse reads it and its NNN is from 001.
bool IsDrawPeriod(std::string_view period);

// Reads a history text line by line in bounded memory (a byte-order mark before the
// first line is skipped), row by row.
class DrawHistoryReader {
  public:
    explicit DrawHistoryReader(LineReader::Source source);

    enum class Status {
        kRow,     // Row() is the next draw
        kBadRow,  // Error() says which line is wrong and why; reading may go on, but
                  // after a line that is too long it ends
        kEnd,
        kFailed,  // the text cannot be read
    };
    Status Next();
    const DrawHistoryFields& Row() const { return row; }
    // "line N: why".
    const std::string& Error() const { return error; }
    int LineNumber() const { return lines.Number(); }

  private:
    LineReader lines;
    DrawHistoryFields row;
    std::string error;
    bool stopped = false;  // after a line too long: the rest is not read
};

}  // namespace veltra
