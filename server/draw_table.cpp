// The draw table and the parsing of draw lists.
#include "server/draw_table.h"

#include <algorithm>

#include "base/text_split.h"

namespace veltra {

// Cells are stored row by row, so row 2, column 3 of a 4-column table is index 1*4+2 = 6.
// Positions outside the table return a reference to one static empty string, which stays valid for
// the caller.
const std::string& DrawTable::Cell(int row, int column) const {
    static const std::string kEmpty;
    if (row < 1 || row > rows || column < 1 || column > columns) return kEmpty;
    return cellTexts[static_cast<size_t>(row - 1) * static_cast<size_t>(columns) +
                     static_cast<size_t>(column - 1)];
}

void DrawTable::Assign(int rowCount, int columnCount, std::vector<std::string> cells) {
    if (rowCount <= 0 || columnCount <= 0) {
        rows = 0;
        columns = 0;
        cellTexts.clear();
        return;
    }
    rows = rowCount;
    columns = columnCount;
    cellTexts = std::move(cells);
    // Pads with empty strings or drops the tail, so the vector holds exactly rows*columns cells,
    // which Cell's indexing relies on.
    cellTexts.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
}

bool ParseDrawTable(std::string_view text, DrawTable& table) {
    if (text.empty()) return false;
    const std::vector<std::string> rows = SplitText(text, "\r\n");
    std::vector<std::string> flat;
    for (const std::string& row : rows) {
        std::vector<std::string> pieces = SplitText(row, "|+|");
        for (std::string& piece : pieces) flat.push_back(std::move(piece));
    }
    // Integer division: 5 fields over 2 rows gives 2 columns, and Assign drops the fifth field.
    const size_t columns = rows.empty() ? 0 : flat.size() / rows.size();
    table.Assign(static_cast<int>(rows.size()), static_cast<int>(columns), std::move(flat));
    return true;
}

bool DrawListRowsAlign(std::string_view text) {
    const std::vector<std::string> rows = SplitText(text, "\r\n");
    // With no rows, nothing can be misaligned.
    if (rows.empty()) return true;
    const size_t width = SplitText(rows.front(), "|+|").size();
    return std::all_of(rows.begin(), rows.end(), [width](const std::string& row) {
        return SplitText(row, "|+|").size() == width;
    });
}

}  // namespace veltra
