// Draw history reading for the replay tool.
#include "tools/draw_history_file.h"

#include <istream>

#include "base/dice_faces.h"
#include "base/draw_history_text.h"
#include "base/text_integer.h"

namespace veltra {
namespace {

// Reads lines until the reader reports the end. A failed stream returns a fresh history, so ok
// stays false and no draws come back. Any rejected line stops the read, and the draws read so far
// are cleared, so the caller never gets a partial history.
ReplayHistory Read(LineReader::Source source) {
    ReplayHistory history;
    DrawHistoryReader reader(std::move(source));
    for (;;) {
        const DrawHistoryReader::Status status = reader.Next();
        if (status == DrawHistoryReader::Status::kEnd) break;
        if (status == DrawHistoryReader::Status::kFailed) {
            ReplayHistory failed;
            failed.readFailed = true;
            return failed;
        }
        // Any status that is neither a row, the end nor a failure ends the read, with the reader's
        // own error text as the reason.
        std::string error = reader.Error();
        // A row the reader accepts can still be refused here. Its numbers must give three dice
        // faces, and the message carries the reader's line number.
        if (status == DrawHistoryReader::Status::kRow && !FacesOfNumbers(reader.Row().numbers)) {
            error = "line " + std::to_string(reader.LineNumber()) +
                    ": the numbers are not three faces 1..6 joined by \",\"";
        } else if (status == DrawHistoryReader::Status::kRow) {
            const DrawHistoryFields& row = reader.Row();
            DrawRecord record;
            record.tag = row.tag;
            record.period = row.period;
            record.drawTime = row.drawTime;
            record.numbers = row.numbers;
            record.seed = Int32OfText(row.seed);
            history.draws.push_back(std::move(record));
            continue;
        }
        history.error = std::move(error);
        history.draws.clear();
        return history;
    }
    // This is reached only at kEnd, so ok means every line was accepted.
    history.ok = true;
    return history;
}

}  // namespace

ReplayHistory ParseDrawHistory(std::string_view text) {
    return Read(LineReader::FromText(text));
}

ReplayHistory ReadDrawHistory(std::istream& in) {
    return Read(LineReader::FromStream(in));
}

}  // namespace veltra
