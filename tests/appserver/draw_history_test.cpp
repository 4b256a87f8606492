/*
 * Tests DrawHistory, which parses lines of five |+|-joined fields (tag, period, draw time,
 * numbers, seed) into rows kept newest first and answers queries over them. The tests cover line
 * endings and blank lines, refusals naming their line, the coming period derived from a row, and
 * loading from a file.
 */
#include "appserver/draw_history.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

// Three rows, newest first, across two dates. The seeds 77, -5 and x show that the seed field is
// kept as text.
constexpr const char* kRows =
    "a|+|20240105043|+|2024-01-05 15:30:00|+|1,2,3|+|77\r\n"
    "b|+|20240105042|+|2024-01-05 15:20:00|+|4,5,6|+|-5\r\n"
    "c|+|20240104082|+|2024-01-04 22:00:00|+|6,6,6|+|x\r\n";

TEST(DrawHistory, ReadsRowsNewestFirstInEitherLineEnding) {
    // The same rows with CR LF, with a byte order mark and trailing blank lines, and with LF, a
    // blank line inside and no final line feed; all three read as three rows.
    for (const std::string& text :
         {std::string(kRows), "\xEF\xBB\xBF" + std::string(kRows) + "\r\n\r\n",
          std::string("a|+|20240105043|+|2024-01-05 15:30:00|+|1,2,3|+|77\n\n"
                      "b|+|20240105042|+|2024-01-05 15:20:00|+|4,5,6|+|-5\n"
                      "c|+|20240104082|+|2024-01-04 22:00:00|+|6,6,6|+|x")}) {
        const DrawHistory::LoadResult loaded = DrawHistory::Parse(text);
        ASSERT_TRUE(loaded.ok) << loaded.error;
        const DrawHistory& history = loaded.history;
        ASSERT_EQ(history.Rows().size(), 3u);
        EXPECT_EQ(history.Newest(0),
                  (DrawRow{"a", "20240105043", "2024-01-05 15:30:00", "1,2,3", "77"}));
        EXPECT_EQ(history.Rows()[2].seed, "x");
        EXPECT_EQ(history.Recent(0, 2).size(), 2u);
        // Recent is capped at the rows there are: asking for 50 of 3 gives 3.
        EXPECT_EQ(history.Recent(0, 50).size(), 3u);
        EXPECT_EQ(history.OnDate(0, {2024, 1, 5}).size(), 2u);
        EXPECT_EQ(history.OnDate(0, {2024, 1, 4}).front().tag, "c");
        EXPECT_TRUE(history.OnDate(0, {2024, 1, 6}).empty());
    }
}

TEST(DrawHistory, RefusesMalformedFilesNamingTheLine) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"", "no draws"},
        {"\r\n\r\n", "no draws"},
        {"a|+|20240105001|+|t|+|1,2,3\r\n", "line 1: a draw needs five fields"},
        {"a|+|20240105001|+|t|+|1,2,3|+|5\r\na|+|20240105001|+|t|+|1,2,3|+|5|+|6\r\n",
         "line 2: a draw needs five"},
        {"a|+|20240105001|+|t|+|1,2,3|+|5|+|\r\n", "line 1: a draw needs five fields"},
        {"a|+|20240105001|+|t|+|1,2,3|+|5\n\nb\"|+|20240105001|+|t|+|1,2,3|+|5\n",
         "line 3: a field holds"},
        {"a\\|+|20240105001|+|t|+|1,2,3|+|5\n", "line 1: a field holds"},
        {"a\t|+|20240105001|+|t|+|1,2,3|+|5\n", "line 1: a field holds"},
        {"a\xFF|+|20240105001|+|t|+|1,2,3|+|5\n", "line 1: the line is neither UTF-8 nor GBK"},
        // Periods are period numbers: yyyymmddNNN, a real date, NNN from 001.
        {"t|+|20240105000|+|x|+|1,2,3|+|5", "line 1: the period is not a period number"},
        {"t|+|20241305001|+|x|+|1,2,3|+|5", "line 1: the period is not a period number"},
        {"t|+|20230229001|+|x|+|1,2,3|+|5", "line 1: the period is not a period number"},
        {"t|+|043|+|x|+|1,2,3|+|5", "line 1: the period is not a period number"},
        {"t|+|2024010504x|+|x|+|1,2,3|+|5", "line 1: the period is not a period number"},
        {"a\x81 |+|20240105001|+|t|+|1,2,3|+|5\n", "line 1: the line is neither UTF-8 nor GBK"},
        // A row without bound would be served whole (it once filled the advert page).
        {"a|+|20240105001|+|t|+|1,2,3|+|5\nb|+|20240105001|+|t|+|1,2,3|+|" +
             std::string(5000, '7') + "\n",
         "line 2: the line is longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        const DrawHistory::LoadResult loaded = DrawHistory::Parse(c.text);
        EXPECT_FALSE(loaded.ok) << c.text;
        EXPECT_NE(loaded.error.find(c.error), std::string::npos) << loaded.error;
    }
    // UTF-8 text outside ASCII is accepted in the tag.
    EXPECT_TRUE(DrawHistory::Parse("吉林|+|20240105001|+|t|+|1,2,3|+|5").ok);
    // GBK text is read as the importer reads it.
    const DrawHistory::LoadResult gbk =
        DrawHistory::Parse("\xBC\xAA|+|20240229001|+|t|+|1,2,3|+|5");
    ASSERT_TRUE(gbk.ok) << gbk.error;
    EXPECT_EQ(gbk.history.Rows()[0].tag, "吉");
}

TEST(DrawHistory, ComingPeriodFollowsTheDailyNumbering) {
    struct Case {
        const char* period;
        const char* coming;
        const char* comingTime;
    };
    // Draw n of a day falls at 08:30 plus (n-1) times 10 minutes, so 044 is at 15:40. After 082
    // the count restarts at 001 on the next day, across a year's end too. Nothing follows 083, so
    // period and time come back empty while the tag is kept.
    const Case cases[] = {
        {"20240105043", "20240105044", "2024-01-05 15:40:00"},
        {"20240105001", "20240105002", "2024-01-05 08:40:00"},
        {"20240105082", "20240106001", "2024-01-06 08:30:00"},
        {"20241231082", "20250101001", "2025-01-01 08:30:00"},
        {"20240105083", "", ""},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("t|+|") + c.period + "|+|x|+|1,2,3|+|5";
        const DrawHistory::LoadResult loaded = DrawHistory::Parse(text);
        ASSERT_TRUE(loaded.ok) << loaded.error;
        // Coming is derived from the period; the row's draw time x plays no part in it.
        const DrawRow coming = loaded.history.Coming(0);
        EXPECT_EQ(coming.tag, "t");
        EXPECT_EQ(coming.period, c.coming) << c.period;
        EXPECT_EQ(coming.drawTime, c.comingTime) << c.period;
    }
}

TEST(DrawHistory, LoadsAFileAndNamesItInErrors) {
    test::TempDir dir;
    EXPECT_TRUE(DrawHistory::Load(dir.Write("draws.txt", kRows).string()).ok);
    const DrawHistory::LoadResult bad = DrawHistory::Load(dir.Write("bad.txt", "x\n").string());
    EXPECT_FALSE(bad.ok);
    // Errors from Load put the file name in front of the line number.
    EXPECT_NE(bad.error.find("bad.txt: line 1"), std::string::npos) << bad.error;
    const DrawHistory::LoadResult missing = DrawHistory::Load((dir.Path() / "none").string());
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace veltra
