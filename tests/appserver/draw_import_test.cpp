/*
 * Tests DrawImport::Parse and ImportCommand::Run. Parse reads CSV, JSON or |+| history text into
 * numbered records, each holding either a draw row or a reason for refusal. Run feeds each source
 * through Parse into a DrawStore, writes counts to out and refusals to err, and returns 0, 1 or 2.
 * Every run uses a clock fixed at kNow, so the check against draws not yet drawn gives the same
 * answer each time. The command tests cover conflicts with and without --replace, batches, and
 * sources that are refused before reading.
 */
#include "appserver/draw_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "appserver/draw_store.h"
#include "appserver/import_command.h"
#include "base/draw_day.h"
#include "base/gbk_text.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

// The clock of these tests: 2026-12-13 00:00:00 in Beijing, after every draw below.
constexpr int64_t kNow = 1797091200;

// "number:period numbers seed" for a good record, "number!reason" for a refused one.
std::vector<std::string> Summary(const DrawImport::Result& result) {
    // Record numbers are line numbers for CSV and history text and positions in the data array for
    // JSON, so each summary line shows where its result came from.
    std::vector<std::string> lines;
    for (const ImportRecord& r : result.records) {
        lines.push_back(std::to_string(r.number) +
                        (r.ok ? ":" + r.row.period + " " + r.row.drawTime + " " + r.row.numbers +
                                    " " + r.row.seed
                              : "!" + r.reason));
    }
    return lines;
}

TEST(DrawImport, ReadsEachFormatToTheSameDraws) {
    // CSV rows carry no seed, so each gets the seed derived from its period and numbers.
    const std::string seed001 = std::to_string(DrawImport::DerivedSeed("20261211001", "1,2,3"));
    const std::string seed002 = std::to_string(DrawImport::DerivedSeed("20261211002", "4,5,6"));
    const std::vector<std::string> expected = {
        "2:20261211001 2026-12-11 08:30:00 1,2,3 " + seed001,
        "3:20261211002 2026-12-11 08:40:00 4,5,6 " + seed002};
    struct Case {
        const char* name;
        std::string text;
        DrawImport::Format format;
    };
    const Case cases[] = {
        {"CSV, English",
         "period,time,numbers\n20261211001,2026-12-11 08:30:00,\"1,2,3\"\n"
         "20261211002,2026-12-11 08:40:00,4 5 6\n",
         DrawImport::Format::kCsv},
        {"CSV, Chinese, other order and columns, BOM, CR LF",
         "\xEF\xBB\xBF开奖号码,备注,开奖时间,期号\r\n123,x,2026/12/11 08:30,20261211001\r\n"
         "\"4,5,6\",\"a \"\"b\"\"\",2026-12-11 08:40:00,20261211002\r\n",
         DrawImport::Format::kCsv},
        {"CSV, GBK",
         *Utf8ToGbk("期号,开奖时间,开奖号码\n20261211001,2026-12-11 08:30:00,1 2 3\n"
                    "20261211002,2026-12-11 08:40:00,456\n"),
         DrawImport::Format::kCsv},
    };
    for (const Case& c : cases) {
        const DrawImport::Result result = DrawImport::Parse(c.text, DrawTimetable(), kNow);
        ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
        EXPECT_EQ(result.format, c.format) << c.name;
        EXPECT_EQ(Summary(result), expected) << c.name;
    }
    // JSON numbers its records from 1; our history keeps its own seed.
    const DrawImport::Result json = DrawImport::Parse(
        " {\"code\":0,\"data\":[{\"expect\":\"20261211001\",\"opencode\":\"1,2,3\",\"opentime\":"
        "\"2026-12-11 08:30:00\",\"extra\":1},{\"expect\":20261211002,\"opencode\":\"4,5,6\","
        "\"opentime\":\"2026-12-11 08:40:00\"}]}",
        DrawTimetable(), kNow);
    ASSERT_TRUE(json.ok) << json.error;
    EXPECT_EQ(json.format, DrawImport::Format::kJson);
    // These are the expected lines with their leading 2 and 3 changed to 1 and 2. The second
    // expect is a JSON number and is still read as the period.
    EXPECT_EQ(Summary(json), (std::vector<std::string>{std::string("1").append(expected[0], 1),
                                                       std::string("2").append(expected[1], 1)}));
    const DrawImport::Result history = DrawImport::Parse(
        "jlk3|+|20261211002|+|2026-12-11 08:40:00|+|4,5,6|+|-77\r\n\r\n"
        "jlk3|+|20261211001|+|2026-12-11 08:30:00|+|1,2,3|+|12345\r\n",
        DrawTimetable(), kNow);
    ASSERT_TRUE(history.ok);
    // The blank second line still counts, so the rows are 1 and 3. The history's own seeds, -77
    // and 12345, are kept instead of derived ones.
    EXPECT_EQ(Summary(history),
              (std::vector<std::string>{"1:20261211002 2026-12-11 08:40:00 4,5,6 -77",
                                        "3:20261211001 2026-12-11 08:30:00 1,2,3 12345"}));
}

TEST(DrawImport, DerivedSeedIsTheDigestsFirstWordOnEveryRun) {
    // md5("20261211001|1,2,3") starts 14621784.
    EXPECT_EQ(DrawImport::DerivedSeed("20261211001", "1,2,3"), 0x14621784);
    // The seed depends only on its inputs and changes when the numbers change.
    EXPECT_EQ(DrawImport::DerivedSeed("20261211001", "1,2,3"),
              DrawImport::DerivedSeed("20261211001", "1,2,3"));
    EXPECT_NE(DrawImport::DerivedSeed("20261211001", "1,2,3"),
              DrawImport::DerivedSeed("20261211001", "1,2,4"));
}

TEST(DrawImport, RefusesEachBadRowWithItsLineAndReason) {
    const std::string header = "period,time,numbers\n";
    struct Case {
        std::string row;
        const char* reason;
    };
    const Case cases[] = {
        {"2026121100,2026-12-11 08:30:00,123", "is not yyyymmddNNN"},
        {"2026121100a,2026-12-11 08:30:00,123", "is not yyyymmddNNN"},
        {"20261311001,2026-12-11 08:30:00,123", "names no date"},
        {"20261211000,2026-12-11 08:30:00,123", "is not draw 1..82"},
        {"20261211083,2026-12-11 08:30:00,123", "is not draw 1..82"},
        {"20261211001,2026-12-12 08:30:00,123", "not of the draw time's date 2026-12-12"},
        {"20261211001,2026-12-11,123", "is not yyyy-mm-dd hh:mm:ss"},
        {"20261211001,08:30:00,123", "is not yyyy-mm-dd hh:mm:ss"},
        {"20261211001,2026-12-11 08:30:00,127", "are not three faces 1..6"},
        {"20261211001,2026-12-11 08:30:00,1234", "are not three faces 1..6"},
        {"20261211001,2026-12-11 08:30:00,0 1 2", "are not three faces 1..6"},
        {"20261211001,2026-12-11 08:30:00,1,2,3", "are not three faces 1..6"},  // unquoted
        {"20261211001,2026-12-11 08:30:00", "fewer columns than the header"},
        {"20261211001,2026-12-11 08:30:00,\"1,2,3", "a quote is not closed"},
        {"20261211001,2026-12-11 08:30:00,123," + std::string(5000, 'x'),
         "longer than 4096 bytes; the rest is not read"},
        // Lines are UTF-8 or GBK each; one that is neither is refused alone.
        {"\x81\x20", "the line is neither UTF-8 nor GBK"},
        // Not drawn yet: later than the clock and its 300 s of tolerance.
        {"20261213001,2026-12-13 00:05:01,123",
         "the draw time 2026-12-13 00:05:01 is more than 300 seconds after the clock's "
         "2026-12-13 00:00:00"},
        {"99991231082,9999-12-31 22:00:00,666", "is more than 300 seconds after"},
    };
    // A bad row is refused alone: the source stays ok and the good row beside it is kept.
    for (const Case& c : cases) {
        const DrawImport::Result result = DrawImport::Parse(
            header + "20261211002,2026-12-11 08:40:00,111\n" + c.row + "\n", DrawTimetable(), kNow);
        ASSERT_TRUE(result.ok) << c.row;
        ASSERT_EQ(result.records.size(), 2u) << c.row;
        EXPECT_TRUE(result.records[0].ok);
        EXPECT_FALSE(result.records[1].ok) << c.row;
        EXPECT_EQ(result.records[1].number, 3);
        EXPECT_NE(result.records[1].reason.find(c.reason), std::string::npos)
            << c.row << " -> " << result.records[1].reason;
    }
    // Within the tolerance a draw time ahead of the clock is taken.
    EXPECT_TRUE(
        DrawImport::Parse(header + "20261213001,2026-12-13 00:05:00,123", DrawTimetable(), kNow)
            .records[0]
            .ok);
    // The draws a day follow the timetable; our history's seed must be a 32-bit number.
    std::string why;
    // This timetable has one draw an hour from 09:00, five a day, so draw 006 does not exist
    // whatever its time.
    const DrawTimetable small = *DrawTimetable::Parse("09:00,3600,5", &why);
    EXPECT_FALSE(DrawImport::Parse(header + "20261211006,2026-12-11 14:00:00,123", small, kNow)
                     .records[0]
                     .ok);
    // 2147483648 is one past the largest signed 32-bit value, x is no number, and the third line
    // has only four fields.
    const DrawImport::Result seeds = DrawImport::Parse(
        "t|+|20261211001|+|2026-12-11 08:30:00|+|1,2,3|+|2147483648\n"
        "t|+|20261211002|+|2026-12-11 08:40:00|+|1,2,3|+|x\n"
        "t|+|20261211003|+|2026-12-11 08:50:00|+|1,2,3\n",
        DrawTimetable(), kNow);
    EXPECT_EQ(Summary(seeds),
              (std::vector<std::string>{"1!the seed is not a 32-bit whole number",
                                        "2!the seed is not a 32-bit whole number",
                                        "3!a draw needs five fields joined by |+|"}));
}

TEST(DrawImport, RefusesSourcesItCannotRead) {
    struct Case {
        std::string text;
        const char* error;
    };
    // These end the whole parse with ok false: an empty source, a header without the needed
    // columns, broken JSON or JSON without a data array, a first line neither UTF-8 nor GBK, an
    // overlong first line, or JSON text over kMaxJsonBytes, which is 16777216 here.
    const Case cases[] = {
        {"", "an empty source"},
        {"a,b,c\n1,2,3\n", "line 1: the header names no period, time and numbers"},
        {"{\"data\":", "not JSON"},
        {"{\"result\":[]}", "no \"data\" array"},
        {"{\"data\":{}}", "no \"data\" array"},
        {"\x81\x20\nperiod,time,numbers\n", "line 1: the text is neither UTF-8 nor GBK"},
        {std::string(5000, 'x') + "\n20261211001,2026-12-11 08:30:00,123\n",
         "line 1: the line is longer than 4096 bytes; the rest is not read"},
        {"{\"data\":[\"" + std::string(DrawImport::kMaxJsonBytes, 'x') + "\"]}",
         "the JSON document is larger than 16777216 bytes"},
    };
    for (const Case& c : cases) {
        const DrawImport::Result result = DrawImport::Parse(c.text, DrawTimetable(), kNow);
        EXPECT_FALSE(result.ok) << c.text;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
    // A bad record inside the data array is refused alone and numbered by its position, while the
    // document as a whole is read.
    const DrawImport::Result notObject =
        DrawImport::Parse("{\"data\":[1,{\"expect\":\"x\"}]}", DrawTimetable(), kNow);
    EXPECT_EQ(Summary(notObject),
              (std::vector<std::string>{"1!the record is not an object",
                                        "2!the period \"x\" is not yyyymmddNNN"}));
}

struct ImportRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the command on in-memory streams with the clock at kNow, and captures the exit code and
// both outputs.
ImportRun Import(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    test::ManualClock clock;
    clock.now = kNow;
    ImportRun run;
    run.code = ImportCommand::Run(args, in, out, err, clock);
    run.out = out.str();
    run.err = err.str();
    return run;
}

TEST(ImportCommand, CountsNewStoredAndRefusedRowsPerSource) {
    test::TempDir dir;
    const std::string store = (dir.Path() / "draws.sqlite").string();
    // The third row repeats the second and is met as already stored, not as new.
    const std::string first = dir.Write("first.csv",
                                        "period,time,numbers\n"
                                        "20261211001,2026-12-11 08:30:00,123\n"
                                        "20261211002,2026-12-11 08:40:00,456\n"
                                        "20261211002,2026-12-11 08:40:00,456\n")
                                  .string();
    ImportRun run = Import({"--store", store, first});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, first + ": 2 new, 1 already stored, 0 refused\n");
    EXPECT_EQ(run.err, "");

    // Again from standard input, with a conflict and a bad row: the good rows are
    // stored, the stored draw wins, exit 1.
    run = Import({"--store", store, "-"},
                 "period,time,numbers\n"
                 "20261211001,2026-12-11 08:30:00,123\n"
                 "20261211002,2026-12-11 08:40:00,111\n"
                 "20261211003,2026-12-11 08:50:00,666\n"
                 "20261211004,2026-12-11 09:00:00,7\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "-: 1 new, 1 already stored, 2 refused\n");
    EXPECT_NE(run.err.find("-: line 3: the period 20261211002 is stored with other numbers "
                           "(4,5,6, not 1,1,1); the stored draw is kept"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("-: line 5: the numbers \"7\" are not three faces"), std::string::npos)
        << run.err;
    std::string error;
    std::optional<DrawStore> opened = DrawStore::Open(store, &error);
    ASSERT_TRUE(opened) << error;
    std::vector<std::string> numbers;
    const std::optional<std::vector<DrawRow>> stored = opened->Recent(10);
    ASSERT_TRUE(stored);
    for (const DrawRow& row : *stored) numbers.push_back(row.period + " " + row.numbers);
    // The conflicting 1,1,1 was not written: period 002 still holds 4,5,6.
    EXPECT_EQ(numbers, (std::vector<std::string>{"20261211003 6,6,6", "20261211002 4,5,6",
                                                 "20261211001 1,2,3"}));

    // A source that cannot be read as a whole, beside one that can.
    run = Import({"--store", store, dir.Write("bad.json", "{").string(), first});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("bad.json: not JSON"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, dir.Path().string() + "/bad.json: 0 new, 0 already stored, 0 refused\n" +
                           first + ": 0 new, 3 already stored, 0 refused\n");
}

// A source that is not a regular file would block (a FIFO) or never end (a device):
// every source is looked at before the store is opened, and nothing is created.
TEST(ImportCommand, RefusesSourcesThatAreNoRegularFilesBeforeCreatingTheStore) {
    test::TempDir dir;
    const std::string store = (dir.Path() / "draws.sqlite").string();
    const std::string good = dir.Write("good.csv", "period,time,numbers\n").string();
    const std::string fifo = (dir.Path() / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string source;
        const char* error;
    };
    // Each bad source makes the run exit 2 with nothing on out, though the good source comes first
    // in the list.
    const Case cases[] = {
        {fifo, ": cannot read (not a regular file: a FIFO)"},
        {"/dev/zero", "/dev/zero: cannot read (not a regular file: a device)"},
        {dir.Path().string(), ": cannot read (a directory)"},
        {(dir.Path() / "missing.csv").string(), "missing.csv: cannot read (No such file"},
    };
    for (const Case& c : cases) {
        const ImportRun run = Import({"--store", store, good, c.source});
        EXPECT_EQ(run.code, 2) << c.source;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << c.source;
        EXPECT_FALSE(std::filesystem::exists(store)) << c.source;
    }
}

// Standard input without end and without a line feed (a device of zeros, or hundreds of
// megabytes of them on a pipe) ends with a refusal once one line's limit is read; the
// rows before it are stored.
TEST(ImportCommand, EndsAnEndlessLineWithARefusal) {
    // A stream buffer that hands out the start text and then blocks of 64 KiB of NUL bytes without
    // end, counting in given the bytes it has supplied.
    class Endless : public std::streambuf {
      public:
        explicit Endless(std::string start) : start(std::move(start)) {
            setg(this->start.data(), this->start.data(), this->start.data() + this->start.size());
        }
        size_t given = 0;

      private:
        int_type underflow() override {
            // Each refill replaces the last block, so memory stays at one block however much is
            // read.
            zeros.assign(65536, '\0');
            given += zeros.size();
            setg(zeros.data(), zeros.data(), zeros.data() + zeros.size());
            return traits_type::to_int_type('\0');
        }
        std::string start;
        std::string zeros;
    } endless("period,time,numbers\n20261211001,2026-12-11 08:30:00,123\n");
    std::istream in(&endless);
    test::TempDir dir;
    const std::string store = (dir.Path() / "draws.sqlite").string();
    std::ostringstream out;
    std::ostringstream err;
    test::ManualClock clock;
    clock.now = kNow;
    EXPECT_EQ(ImportCommand::Run({"--store", store, "-"}, in, out, err, clock), 1);
    EXPECT_EQ(err.str(), "-: line 3: the line is longer than 4096 bytes; the rest is not read\n");
    EXPECT_EQ(out.str(), "-: 1 new, 0 already stored, 1 refused\n");
    // At most four blocks may be pulled, so reading ends soon after the 4096-byte limit instead of
    // draining the stream.
    EXPECT_LE(endless.given, 4u * 65536u);
}

// A source's texts reach the operator's terminal only without their control characters.
TEST(ImportCommand, NamesRefusedRowsWithoutControlCharacters) {
    test::TempDir dir;
    const ImportRun run = Import({"--store", (dir.Path() / "draws.sqlite").string(), "-"},
                                 "period,time,numbers\n"
                                 "\x1b]0;owned\x07,2026-12-11 08:30:00,123\n"
                                 "20261211001,2026-12-11 08:30:00,\x1b[2J\n"
                                 "{\"data\":[]}\n");
    EXPECT_EQ(run.code, 1);
    // The escape sequences lose their control bytes but keep their printable text. A JSON text
    // after a CSV header is read as a row with one column.
    EXPECT_EQ(run.err,
              "-: line 2: the period \"]0;owned\" is not yyyymmddNNN\n"
              "-: line 3: the numbers \"[2J\" are not three faces 1..6\n"
              "-: line 4: the row has fewer columns than the header\n");
}

TEST(ImportCommand, ReplaceCorrectsStoredDrawsAndNamesEachOne) {
    test::TempDir dir;
    const std::string store = (dir.Path() / "draws.sqlite").string();
    ImportRun run = Import({"--store", store, "-"},
                           "period,time,numbers\n"
                           "20261211001,2026-12-11 08:30:00,123\n"
                           "20261211002,2026-12-11 08:40:00,456\n"
                           "20261211003,2026-12-11 08:50:00,666\n");
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string source =
        "period,time,numbers\n"
        "20261211001,2026-12-11 08:30:00,123\n"   // the same
        "20261211002,2026-12-11 08:40:00,111\n"   // other numbers
        "20261211003,2026-12-11 08:51:00,666\n"   // another time
        "20261211004,2026-12-11 09:00:00,222\n";  // new
    // Without --replace a conflict keeps the stored draw and points to the option.
    run = Import({"--store", store, "-"}, source);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "-: 1 new, 2 already stored, 1 refused\n");
    EXPECT_NE(run.err.find("the stored draw is kept (--replace corrects it)"), std::string::npos)
        << run.err;

    run = Import({"--replace", "--store", store, "-"}, source);
    EXPECT_EQ(run.code, 0) << run.err;
    // The previous run stored 004, so with --replace 001 and 004 are already stored, and 002 and
    // 003 are replaced. Each replacement names the old and new numbers and times.
    EXPECT_EQ(run.out, "-: 0 new, 2 already stored, 2 replaced, 0 refused\n");
    EXPECT_EQ(run.err,
              "-: line 3: the period 20261211002 replaced: was 4,5,6 at 2026-12-11 08:40:00, now "
              "1,1,1 at 2026-12-11 08:40:00\n"
              "-: line 4: the period 20261211003 replaced: was 6,6,6 at 2026-12-11 08:50:00, now "
              "6,6,6 at 2026-12-11 08:51:00\n");
    std::string error;
    std::optional<DrawStore> opened = DrawStore::Open(store, &error);
    ASSERT_TRUE(opened) << error;
    std::vector<std::string> rows;
    const std::optional<std::vector<DrawRow>> stored = opened->Recent(10);
    ASSERT_TRUE(stored);
    for (const DrawRow& row : *stored) {
        rows.push_back(row.period + " " + row.drawTime + " " + row.numbers + " " + row.seed);
    }
    const auto seed = [](const char* period, const char* numbers) {
        return std::to_string(DrawImport::DerivedSeed(period, numbers));
    };
    // A replaced row gets the seed derived from its new numbers, like a newly stored one.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "20261211004 2026-12-11 09:00:00 2,2,2 " + seed("20261211004", "2,2,2"),
                        "20261211003 2026-12-11 08:51:00 6,6,6 " + seed("20261211003", "6,6,6"),
                        "20261211002 2026-12-11 08:40:00 1,1,1 " + seed("20261211002", "1,1,1"),
                        "20261211001 2026-12-11 08:30:00 1,2,3 " + seed("20261211001", "1,2,3")}));
    // Run again, nothing is left to replace.
    run = Import({"--store", store, "--replace", "-"}, source);
    // --replace may follow --store; the order of the options does not matter.
    EXPECT_EQ(run.out, "-: 0 new, 4 already stored, 0 replaced, 0 refused\n");
    EXPECT_EQ(run.err, "");
}

// A source longer than one batch is stored a batch at a time: a period it gives again
// in a later batch meets the earlier row as stored, is counted and named with its own
// line, with and without --replace.
TEST(ImportCommand, MeetsItsOwnEarlierBatchAsStored) {
    // kBatchRecords consecutive periods from 20260801001, each at its timetable time. At 82 a day,
    // 10000 draws reach about 2026-12-01, still before kNow.
    std::string source = "period,time,numbers\n";
    Period period = *Period::Parse("20260801001");
    const std::string first = period.Text();
    for (size_t i = 0; i < DrawImport::kBatchRecords; ++i) {
        source += period.Text() + "," + FormatDateTime(kLotteryDay.DrawTime(period)) + ",123\n";
        period = period.Next(kLotteryDay.count);
    }
    // The first period again, with other numbers, falls in the next batch on line kBatchRecords +
    // 2, after the header and the whole first batch.
    source += first + ",2026-08-01 08:30:00,456\n";
    const std::string line = "-: line " + std::to_string(DrawImport::kBatchRecords + 2) + ": ";
    test::TempDir dir;
    ImportRun run = Import({"--store", (dir.Path() / "kept.sqlite").string(), "-"}, source);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "-: 10000 new, 0 already stored, 1 refused\n");
    EXPECT_EQ(run.err, line + "the period " + first +
                           " is stored with other numbers (1,2,3, not 4,5,6); the stored draw is "
                           "kept (--replace corrects it)\n");
    // A second, empty store: here, with --replace, the repeat replaces the row stored by the first
    // batch.
    run = Import({"--replace", "--store", (dir.Path() / "replaced.sqlite").string(), "-"}, source);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "-: 10000 new, 0 already stored, 1 replaced, 0 refused\n");
    EXPECT_EQ(run.err, line + "the period " + first +
                           " replaced: was 1,2,3 at 2026-08-01 08:30:00, now 4,5,6 at "
                           "2026-08-01 08:30:00\n");
}

TEST(ImportCommand, RefusesUsageErrorsAndForeignFiles) {
    test::TempDir dir;
    const std::string text = dir.Write("notes.txt", "not a database\n").string();
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Each usage error exits 2. A text file given as --store is refused as not a draw store.
    const Case cases[] = {
        {{"x.csv"}, "--store FILE is needed"},
        {{"--store"}, "--store needs a value"},
        {{"--store", "s.db"}, "no SOURCE"},
        {{"--store", "s.db", "--colour", "x.csv"}, "unknown option --colour"},
        {{"--store", "s.db", "--timetable", "25:00,600,82", "x.csv"}, "bad timetable"},
        {{"--store", text, text}, "notes.txt: not a draw store"},
    };
    for (const Case& c : cases) {
        const ImportRun run = Import(c.args);
        EXPECT_EQ(run.code, 2) << c.error;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
    // --help alone succeeds without --store.
    EXPECT_EQ(Import({"--help"}).code, 0);
}

}  // namespace
}  // namespace veltra
