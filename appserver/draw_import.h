// Reading real draw results from the files and feeds they come in: our draw-history
// rows, CSV with a header row, and the JSON most lottery-result services answer with.
// Every row is checked against the timetable; a row that fails is kept with its reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appserver/draw_row.h"
#include "appserver/draw_timetable.h"
#include "base/draw_history_text.h"
#include "base/line_reader.h"
#include "server/http_transport.h"

namespace veltra {

// One row of a source: its line (or, in JSON, record) number and either a checked
// draw (tag, period, draw time "yyyy-mm-dd hh:mm:ss", numbers "a,b,c", seed) or the
// reason it is refused.
struct ImportRecord {
    int number = 0;
    bool ok = false;
    DrawRow row;
    std::string reason;
};

class DrawImport {
  public:
    enum class Format { kHistory, kCsv, kJson };

    struct Result {
        bool ok = false;  // false: the source as a whole cannot be read (error says why)
        Format format = Format::kHistory;
        std::vector<ImportRecord> records;
        std::string error;
    };

    // The longest line of a history or CSV source. A longer line is refused as soon as
    // its first kMaxLineBytes + 1 bytes are read, and the rest of that source is not
    // read (an endless source, such as a device of zeros, ends there).
    static constexpr size_t kMaxLineBytes = kMaxDrawHistoryLineBytes;
    // The largest JSON source: it is one document, read whole, the same bound as a
    // feed's reply in the same format.
    static constexpr size_t kMaxJsonBytes = HttpTransport::Limits{}.maxReplyBytes;
    // The most records one batch of Reader holds.
    static constexpr size_t kBatchRecords = 10000;
    // How far a draw time may lie ahead of the clock (a source's clock may run a little
    // ahead of ours); a later one is refused, so no early or invented result is kept.
    static constexpr int64_t kFutureToleranceSeconds = 300;

    class Reader;

    // Reads a whole source held in memory (see Reader for the formats); every record
    // in Result::records. now: the clock's Unix seconds, for Check.
    static Result Parse(std::string_view bytes, const DrawTimetable& timetable, int64_t now);
    // Reads JSON only: an object whose "data" array holds {"expect", "opencode",
    // "opentime"} objects (other members ignored). Records are numbered from 1.
    static Result ParseJson(std::string_view text, const DrawTimetable& timetable, int64_t now);

    // Checks one draw and writes it in our form into *row (seed left as it is). The
    // reason for a refusal otherwise: a period that is not yyyymmddNNN with NNN in
    // 1..draws a day, a draw time that is not a date and time of day, a period whose
    // date is not the draw time's, a draw time (in the lottery's zone) more than
    // kFutureToleranceSeconds after now (Unix seconds), numbers that are not three
    // faces 1..6 written "1,2,3", "1 2 3" or "123".
    static std::optional<std::string> Check(std::string_view period, std::string_view drawTime,
                                            std::string_view numbers,
                                            const DrawTimetable& timetable, int64_t now,
                                            DrawRow* row);

    // The seed of a draw that comes without one: the first 32 bits of the MD5 digest
    // of "period|a,b,c" as a signed integer (never 0), the same on every run.
    static int32_t DerivedSeed(std::string_view period, std::string_view numbers);
};

// Reads one source in batches, holding one batch, one line (or a JSON source's one
// document) and a chunk of the source at most, however large the source is. Its
// format is told by its content: JSON when it starts with "{", our history rows when
// its first line holds "|+|", CSV otherwise. A line may be UTF-8 (the first with or
// without a byte-order mark) or GBK; a line that is neither is refused.
class DrawImport::Reader {
  public:
    // lines must be made with DrawImport::kMaxLineBytes and outlive the reader. now:
    // the clock's Unix seconds, for Check.
    Reader(LineReader& lines, const DrawTimetable& timetable, int64_t now);

    // The next records into *batch (at most kBatchRecords, replacing what it held);
    // false when none are left. Then Error() is empty when the source ended, and says
    // why otherwise: the source as a whole cannot be read (at its start), or reading
    // it failed part way (records before were given).
    bool Next(std::vector<ImportRecord>* batch);
    Format SourceFormat() const { return format; }
    const std::string& Error() const { return error; }

  private:
    bool Start();
    bool NextJson(std::vector<ImportRecord>* batch);

    LineReader& lines;
    const DrawTimetable& timetable;
    int64_t now;
    bool started = false;
    bool done = false;
    Format format = Format::kCsv;
    std::string error;
    // The first row of a history source, read to tell the format.
    std::optional<ImportRecord> first;
    // CSV: the columns the header names.
    int periodColumn = -1;
    int timeColumn = -1;
    int numbersColumn = -1;
    // JSON: the document's records, given out in batches.
    std::vector<ImportRecord> jsonRecords;
    size_t jsonNext = 0;
};

}  // namespace veltra
