// A store of real draws made with the local server's import command.
#include "tests/support/real_draw_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "tests/support/app_server_process.h"

namespace veltra::test {

std::string RealDrawStore(const std::filesystem::path& directory, int lastOfDay11) {
    const std::filesystem::path csvPath = directory / "draws.csv";
    {
        // The inner block closes the stream, so the CSV is complete on disk before the import
        // reads it.
        std::ofstream csv(csvPath);
        csv << "period,numbers,time\n";
        for (int day : {10, 11}) {
            for (int i = 1; i <= (day == 10 ? 82 : lastOfDay11); ++i) {
                // Draw 1 is at 510 minutes (08:30), and draw 82 at 510 + 810 = 1320 (22:00). A
                // lastOfDay11 of zero or less writes no rows for day 11.
                const int minutes = 8 * 60 + 30 + 10 * (i - 1);
                char row[96];
                // The numbers are quoted because they contain commas, and each is from 1 to 6. On
                // day 10, draw 1 gives 1+1%6=2, 1+5%6=6 and 1+17%6=6, so "2,6,6".
                std::snprintf(row, sizeof row,
                              "202612%02d%03d,\"%d,%d,%d\",2026-12-%02d %02d:%02d:00\n", day, i,
                              1 + i % 6, 1 + (i * 5) % 6, 1 + (i * 7 + day) % 6, day, minutes / 60,
                              minutes % 60);
                csv << row;
            }
        }
    }
    const std::string store = (directory / "draws.sqlite").string();
    std::string output;
    const int code =
        AppServerProcess::RunToEnd({"import", "--store", store, csvPath.string()}, &output);
    // A failed import is reported along with the importer's output, but the store's path is still
    // returned.
    EXPECT_EQ(code, 0) << output;
    return store;
}

}  // namespace veltra::test
