// plan-replay --stats: the statistics of a history file, as a table or one JSON object.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/temp_dir.h"
#include "tools/plan_replay_command.h"

namespace veltra {
namespace {

// The exit code and everything written to stdout and stderr by one run.
struct StatsRun {
    int code;
    std::string out;
    std::string err;
};

// Calls RunPlanReplay in-process with empty standard input, so no child process is started.
StatsRun Replay(const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out, err;
    const int code = RunPlanReplay(args, in, out, err);
    return {code, out.str(), err.str()};
}

// Twelve draws of one day, newest first as the file holds them; oldest first they are
// 1,1,1 1,2,3 6,6,5 2,4,6 3,3,4 4,5,6 1,1,2 6,6,6 2,5,1 3,4,5 1,6,3 2,2,5, whose 大
// (sum 11..18) falls on draws 3 4 6 8 10.
std::string DozenHistory() {
    // Indexed by serial minus one, so oldest first.
    const char* numbers[] = {"1,1,1", "1,2,3", "6,6,5", "2,4,6", "3,3,4", "4,5,6",
                             "1,1,2", "6,6,6", "2,5,1", "3,4,5", "1,6,3", "2,2,5"};
    std::string text;
    // Serials 12 down to 1, newest first. Each line joins its fields with "|+|" and ends in
    // "\r\n"; "00" pads serials below 10 and "0" the rest, so every period has eleven characters.
    for (int serial = 12; serial >= 1; --serial) {
        text += "t|+|20261211" + std::string(serial < 10 ? "00" : "0") + std::to_string(serial) +
                "|+|2026-12-11 09:00:00|+|" + numbers[serial - 1] + "|+|" + std::to_string(serial) +
                "\r\n";
    }
    return text;
}

TEST(PlanReplayStats, JsonOfTheWholeFileAndOfItsNewestDraws) {
    test::TempDir dir;
    const std::string file = dir.Write("history.txt", DozenHistory()).string();

    const StatsRun all = Replay({"--stats", file, "--json"});
    ASSERT_EQ(all.code, 0) << all.err;
    // Exactly one trailing line break.
    ASSERT_EQ(all.out.back(), '\n');
    const nlohmann::json json = nlohmann::json::parse(all.out);  // exactly one object
    EXPECT_EQ(json["draws"], 12);
    EXPECT_EQ(json["first"], "20261211001");
    EXPECT_EQ(json["last"], "20261211012");
    ASSERT_EQ(json["items"].size(), 36u);
    EXPECT_EQ(json["items"][0]["name"], "和值3");
    // Draws 3, 4, 6, 8 and 10 have sums 17, 12, 15, 18 and 12, so count is 5. Draws 11 and 12
    // since the last hit give current 2, the gaps (draws 1 and 2, or 11 and 12) give max 2, and
    // draws 3 and 4 give maxRun 2.
    const nlohmann::json& big = json["items"][16];
    EXPECT_EQ(big["name"], "大");
    EXPECT_EQ(big["p"], 0.5);
    EXPECT_EQ(big["count"], 5);
    EXPECT_EQ(big["current"], 2);
    EXPECT_EQ(big["max"], 2);
    EXPECT_EQ(big["maxRun"], 2);
    // 12 draws × 0.5.
    EXPECT_EQ(big["expectedCount"], 6);
    EXPECT_EQ(big["expectedGap"], 1);
    EXPECT_EQ(big["chanceCurrent"], 0.25);
    EXPECT_EQ(json["items"][35]["name"], "跨度5");
    EXPECT_EQ(json["fairness"][0]["test"], "faces");
    // The forms test carries only its name here, with no result fields.
    EXPECT_EQ(json["fairness"][2], nlohmann::json::parse(R"({"test":"forms"})"));

    // The newest five: draws 8..12, 大 on 8 and 10.
    const StatsRun last = Replay({"--stats", "--last", "5", "--json", file});
    ASSERT_EQ(last.code, 0) << last.err;
    const nlohmann::json newest = nlohmann::json::parse(last.out);
    EXPECT_EQ(newest["draws"], 5);
    EXPECT_EQ(newest["first"], "20261211008");
    EXPECT_EQ(newest["items"][16]["count"], 2);
    // Of draws 8 to 12, 大 falls on 8 and 10; draws 11 and 12 follow, so current stays 2.
    EXPECT_EQ(newest["items"][16]["current"], 2);
    // Too few for the chi-square tests, each alone; 大小大小小 has its runs test.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(newest["fairness"][i].size(), 1u) << newest["fairness"][i];
    // 大小大小小 splits into 大, 小, 大 and 小小, which makes four runs.
    EXPECT_EQ(newest["fairness"][3]["runs"], 4);
}

TEST(PlanReplayStats, TableReadsAsText) {
    test::TempDir dir;
    const std::string file = dir.Write("history.txt", DozenHistory()).string();
    const StatsRun run = Replay({"--stats", file});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.rfind("共12期，20261211001 至 20261211012\n项目", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\n大 "), std::string::npos);
    EXPECT_NE(run.out.find("结论："), std::string::npos);
    EXPECT_NE(run.out.find("不预示任何一期"), std::string::npos);
}

TEST(PlanReplayStats, ErrorsSaySoAndFail) {
    test::TempDir dir;
    const std::string good = dir.Write("good.txt", DozenHistory()).string();
    // The line's numbers include 9, outside a die's 1 to 6.
    const std::string bad = dir.Write("bad.txt", "t|+|20261211001|+|x|+|1,2,9|+|1\n").string();
    const std::string empty = dir.Write("empty.txt", "").string();
    const std::string missing = (dir.Path() / "missing.txt").string();
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    // Exit code 1 marks a file that cannot be read or used, and 2 a wrong command line; either way
    // stdout stays empty and the reason goes to stderr.
    const Case cases[] = {
        {{"--stats", missing}, 1, "cannot read"},
        {{"--stats", bad, "--json"}, 1, "line 1: the numbers"},
        {{"--stats", empty}, 1, "holds no draws"},
        {{"--stats", good, "--last", "13"}, 1, "holds only 12 draws"},
        {{"--stats", good, "--last", "0"}, 2, "--last needs a whole number"},
        {{"--stats", good, "--last", "x"}, 2, "--last needs a whole number"},
        {{"--stats", good, "--last"}, 2, "--last needs a value"},
        {{good, "--json"}, 2, "need --stats"},
        {{"--stats", good, "--live"}, 2, "--stats takes none of"},
        {{"--stats", good, "--periods", "2"}, 2, "--stats takes none of"},
    };
    for (const Case& c : cases) {
        const StatsRun run = Replay(c.args);
        EXPECT_EQ(run.code, c.code) << c.says;
        EXPECT_EQ(run.out, "") << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // Exactly the 12 draws is fine.
    EXPECT_EQ(Replay({"--stats", good, "--last", "12", "--json"}).code, 0);
}

}  // namespace
}  // namespace veltra
