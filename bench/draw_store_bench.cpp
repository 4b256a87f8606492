// The draw store's costs: importing 100,000 rows, and serving select_draw of 50 rows
// from a store of one million draws beside the simulator (whole calls through the
// protocol service: decryption, the rows, the reply).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "appserver/app_service.h"
#include "appserver/draw_import.h"
#include "appserver/draw_simulator.h"
#include "appserver/draw_store.h"
#include "appserver/fixed_offset_zone.h"
#include "appserver/store_draw_source.h"
#include "server/envelope_codec.h"
#include "server/url_escape.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

// Rows of consecutive lottery days from 1990-01-01 on, as CSV.
// The clock of the import: later than every generated draw.
constexpr int64_t kNow = 1'800'000'000;

std::string Csv(int first, int rows) {
    std::string text = "period,time,numbers\n";
    // Reserves about 40 bytes a row up front so appending many rows does not keep regrowing the
    // string.
    text.reserve(static_cast<size_t>(rows) * 40);
    // Row i falls on day i / 82 after 1990-01-01, with serial i % 82 + 1, at 08:30 plus 10 minutes
    // a serial, and with numbers taken from the base-6 digits of i. For example, i = 83 gives
    // 1990-01-02, serial 2, 08:40 and "623"; serial 82 lands at 22:00.
    for (int i = first; i < first + rows; ++i) {
        const CivilTime day = CivilFromDays(DaysFromCivil(1990, 1, 1) + i / 82);
        const int serial = i % 82 + 1;
        const int second = 8 * 3600 + 30 * 60 + (serial - 1) * 600;
        char row[64];
        std::snprintf(row, sizeof row, "%s%03d,%04d-%02d-%02d %02d:%02d:00,%d%d%d\n",
                      CompactDate(day).c_str(), serial, day.year, day.month, day.day,
                      second / 3600, second / 60 % 60, 1 + i % 6, 1 + i / 6 % 6, 1 + i / 36 % 6);
        text += row;
    }
    return text;
}

// Parses with the same timetable and clock as the import benchmark and keeps only each record's
// row.
std::vector<DrawRow> Rows(const std::string& csv) {
    std::vector<DrawRow> rows;
    for (const ImportRecord& record : DrawImport::Parse(csv, DrawTimetable(), kNow).records) {
        rows.push_back(record.row);
    }
    return rows;
}

// Reading and storing 100,000 rows into a new store, as "appserver import" does.
void BM_Import100000Rows(benchmark::State& state) {
    // The text is built once, outside the timed loop. Each iteration still pays for a new
    // directory, the open, the parse and the Add.
    const std::string csv = Csv(0, 100000);
    for (auto _ : state) {
        // A fresh directory on every iteration means each Add writes into an empty store, so rows
        // from earlier iterations never meet as duplicates.
        test::TempDir dir;
        std::string error;
        std::optional<DrawStore> store =
            DrawStore::Open((dir.Path() / "draws.sqlite").string(), &error);
        const DrawImport::Result parsed = DrawImport::Parse(csv, DrawTimetable(), kNow);
        std::vector<DrawRow> rows;
        rows.reserve(parsed.records.size());
        for (const ImportRecord& record : parsed.records) rows.push_back(record.row);
        const DrawStore::AddResult added = store->Add(rows, "bench", 0);
        // The iteration counts as failed unless Add reports success with one outcome for each of
        // the 100,000 rows.
        if (!added.ok || added.outcomes.size() != 100000) state.SkipWithError("import failed");
    }
    // Lets the report show rows per second.
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Import100000Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

// A store of one million draws, made once.
const std::string& MillionDrawStore() {
    // Function-local statics: the directory lives until the program ends, and the lambda fills the
    // file only on the first call, so later benchmarks reuse the same file.
    static test::TempDir dir;
    static const std::string path = [] {
        const std::string file = (dir.Path() / "million.sqlite").string();
        std::string error;
        std::optional<DrawStore> store = DrawStore::Open(file, &error);
        // Part p starts at index p * 100,000, so the million rows continue one another without
        // overlap, about 12,195 days from 1990. Add's results are not checked here; the Count test
        // in the benchmark catches a short store.
        for (int part = 0; part < 10; ++part) {
            // Ten imports of 100,000 rows each, following one another.
            store->Add(Rows(Csv(part * 100000, 100000)), "bench", 0);
        }
        return file;
    }();
    return path;
}

std::string SelectDrawBody(const std::string& key) {
    // The second param asks for 50 rows.
    const std::string request =
        R"({"rand":"4821","funname":"select_draw","appid":"2111","param":["","50"]})";
    return "DATA=" + EncryptRequest(UrlEscapeUtf8(request), key);
}

void RunSelectDraw(benchmark::State& state, const DrawSource& draws) {
    test::ManualClock clock;
    // The service reads this same fixed clock, so KeyAt(clock.now) picks the key the service
    // expects, and it does so on every run.
    clock.now = 1796995500;
    HandshakeKeys keys("bench");
    FaultPlan faults;
    AppService service(clock, draws, keys, faults, AppServiceConfig());
    const std::string body = SelectDrawBody(keys.KeyAt(clock.now));
    // An untimed first call checks the answer: errcode "0", and 200 '+' characters, which the
    // check reads as four to a row across 50 rows.
    const HttpReply first = service.Post(AppService::Endpoint::kDraw, body, "http://x");
    if (first.body.find("\"errcode\":\"0\"") == std::string::npos ||
        std::count(first.body.begin(), first.body.end(), '+') != 50 * 4) {
        state.SkipWithError("select_draw did not answer 50 rows");
        return;
    }
    for (auto _ : state) {
        // Each timed call sends the same body; DoNotOptimize keeps the reply from being discarded.
        benchmark::DoNotOptimize(service.Post(AppService::Endpoint::kDraw, body, "http://x"));
    }
}

void BM_SelectDraw50FromMillionDrawStore(benchmark::State& state) {
    std::string error;
    // Reopens the shared file through a new store.
    std::optional<DrawStore> store = DrawStore::Open(MillionDrawStore(), &error);
    if (!store || store->Count() != 1000000) {
        state.SkipWithError("no store of one million draws");
        return;
    }
    const FixedOffsetZone zone(kLotteryDay.zone.seconds);
    SystemClock clock;
    // The store is moved into the source.
    const StoreDrawSource draws(std::move(*store), DrawTimetable(), zone, clock, nullptr);
    RunSelectDraw(state, draws);
}
BENCHMARK(BM_SelectDraw50FromMillionDrawStore);

void BM_SelectDraw50FromSimulator(benchmark::State& state) {
    const FixedOffsetZone zone(kLotteryDay.zone.seconds);
    const DrawSimulator draws(zone, 1);
    RunSelectDraw(state, draws);
}
BENCHMARK(BM_SelectDraw50FromSimulator);

}  // namespace
}  // namespace veltra

BENCHMARK_MAIN();
