/*
 * Checks the draw-history text format. IsDrawPeriod accepts eleven digits: a calendar date that
 * exists, followed by a serial from 001 to 999. The reader splits each |+|-joined line into five
 * named fields and reports each bad line by its number.
 */
#include "base/draw_history_text.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(DrawHistoryText, PeriodsAreDatedPeriodNumbers) {
    struct Case {
        const char* period;
        bool ok;
    } cases[] = {
        {"20261211001", true},  {"20261211082", true},
        {"20261211999", true},  {"20240229001", true},
        {"20000229001", true},  {"20230229001", false},
        {"19000229001", false}, {"20261211000", false},
        {"20261311001", false}, {"20261200001", false},
        {"20261231001", true},  {"20261131001", false},
        {"2026121100", false},  {"202612110011", false},
        {"2026121100x", false}, {"", false},
        {"00001211001", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDrawPeriod(c.period), c.ok) << c.period;
}

// The reader skips a byte-order mark and blank lines, converts GBK, names each bad line
// and goes on after it, but stops at a line that is too long.
TEST(DrawHistoryText, ReadsRowsAndNamesBadLines) {
    const std::string text =
        "\xEF\xBB\xBFt|+|20261211002|+|2026-12-11 08:40:00|+|4,5,6|+|9\r\n"
        " \t\r\n"
        "\xBC\xAA|+|20261211001|+|x|+|1,2,3|+|-5\n"
        "t|+|20261211001|+|x|+|1,2,3\n"
        "t|+|20261211001|+|x|+|1,2,3|+|5\n" +
        std::string(5000, 'x') + "\nt|+|20261211001|+|x|+|1,2,3|+|5\n";
    DrawHistoryReader reader(LineReader::FromText(text));
    std::vector<std::string> seen;
    for (;;) {
        const DrawHistoryReader::Status status = reader.Next();
        if (status == DrawHistoryReader::Status::kEnd) break;
        // An in-memory source is not expected to fail, so kFailed ends the test.
        ASSERT_NE(status, DrawHistoryReader::Status::kFailed);
        // A bad row still advances the reader. Error() holds its message, and Row() is not read
        // for it.
        if (status == DrawHistoryReader::Status::kBadRow) {
            seen.push_back(reader.Error());
            continue;
        }
        const DrawHistoryFields& row = reader.Row();
        seen.push_back(row.tag + " " + row.period + " " + row.drawTime + " " + row.numbers + " " +
                       row.seed);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "t 20261211002 2026-12-11 08:40:00 4,5,6 9",
                        "吉 20261211001 x 1,2,3 -5",
                        "line 4: a draw needs five fields joined by |+|",
                        "t 20261211001 x 1,2,3 5",
                        "line 6: the line is longer than 4096 bytes; the rest is not read",
                    }));
}

}  // namespace
}  // namespace veltra
