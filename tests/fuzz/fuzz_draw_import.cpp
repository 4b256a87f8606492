// The draw store's import reader: history rows, CSV (UTF-8 or GBK) and JSON from
// files and feeds, every row checked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "appserver/draw_import.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace veltra;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A clock at 2100-01-01, so that the draw times of any recent year pass.
    const DrawImport::Result result = DrawImport::Parse(text, DrawTimetable(), 4102444800);
    FUZZ_CHECK(result.ok == result.error.empty());
    int previous = 0;
    for (const ImportRecord& record : result.records) {
        FUZZ_CHECK(record.number > previous);
        previous = record.number;
        FUZZ_CHECK(record.ok == record.reason.empty());
        if (!record.ok) continue;
        // What the store keeps and the wire carries.
        FUZZ_CHECK(record.row.period.size() == 11);
        FUZZ_CHECK(record.row.drawTime.size() == 19);
        FUZZ_CHECK(record.row.drawTime.compare(0, 4, record.row.period, 0, 4) == 0);
        FUZZ_CHECK(record.row.numbers.size() == 5);
        FUZZ_CHECK(!record.row.seed.empty());
    }
    return 0;
}
