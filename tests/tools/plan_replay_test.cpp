/*
 * Runs the plan-replay command in-process on argument lists and on draw histories given as text or
 * as temporary files, then compares its exact output, exit code and error text. Replay passes the
 * given text as standard input and captures both output streams, so every check is a string
 * comparison. The first test works out the expected forecasts by hand from the generator step in
 * Forecast. The other tests check that output is reproducible, that only the newest 50 draws are
 * replayed, and that argument order does not matter. The refusal tests expect code 1 for bad input
 * and 2 for a wrong command line, with empty output.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "base/text_integer.h"
#include "tests/support/temp_dir.h"
#include "tools/plan_replay_command.h"

namespace veltra {
namespace {

// Exit code and everything one run wrote to its output and error streams.
struct ReplayRun {
    int code;
    std::string out;
    std::string err;
};

// Input defaults to empty, so runs that name a FILE get an empty standard input; a "-" argument
// makes the command read this text instead.
ReplayRun Replay(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = RunPlanReplay(args, in, out, err);
    return {code, out.str(), err.str()};
}

// The 和值大小 forecast of a seed: "小" when the generator's first yield is even.
std::string Forecast(int64_t seed) {
    // WrapInt32's result is reinterpreted as unsigned, so the multiply and add wrap modulo 2^32.
    // Bits 16 to 30 of the new state form the yield, and only its parity picks the forecast.
    const uint32_t state = static_cast<uint32_t>(WrapInt32(seed)) * 214013u + 2531011u;
    return ((state >> 16) & 0x7FFF) % 2 == 0 ? "小" : "大";
}

TEST(PlanReplay, LiveRunFollowsByHand) {
    // Oldest last, as in the draw list. Live, periodCount 1: every draw decides the
    // open forecast, and every forecast's seed is serial + uptime + plan seed, the
    // uptime being 5000, 5010, 5020 for the three draws.
    const std::string history =
        "t|+|20261211043|+|2026-12-11 15:30:00|+|1,1,2|+|9\r\n"
        "t|+|20261211042|+|2026-12-11 15:20:00|+|6,6,5|+|8\r\n"
        "\r\n"
        "t|+|20261211041|+|2026-12-11 15:10:00|+|1,2,3|+|7\r\n";
    // Fixing the uptime and its step is what makes the seeds, and so the whole expected text,
    // computable in this test.
    const ReplayRun run = Replay(
        {"-", "--live", "--periods", "1", "--uptime", "5000", "--uptime-step", "10"}, history);
    ASSERT_EQ(run.code, 0) << run.err;

    const int64_t planSeed = 0xb49bca;
    const std::string f41 = Forecast(41 + 5000 + planSeed);  // first window, made by draw 041
    const std::string f42 = f41;                             // issued by the same draw, same seed
    // Draw 042 opens the window for 043 with the uptime already stepped once.
    const std::string f43 = Forecast(42 + 5010 + planSeed);
    const std::string f44 = Forecast(43 + 5020 + planSeed);
    const auto line = [](const char* serial, const std::string& forecast, const char* numbers,
                         bool big) {
        // A hit is a forecast that matches the draw's size. 6,6,5 sums to 17 and is passed as big;
        // 1,2,3 (sum 6) and 1,1,2 (sum 4) are passed as small.
        const bool hit = (forecast == "大") == big;
        return std::string(serial) + "期 和值大小【" + forecast + "】 <" + serial + "期-" +
               numbers + ">" + (hit ? "→中" : "→无") + "\r\n";
    };
    // Lines come oldest first, the reverse of the input order, and the undecided 044 forecast ends
    // in 等开 instead of a result.
    const std::string lines = line("041", f41, "1,2,3", false) + line("042", f42, "6,6,5", true) +
                              line("043", f43, "1,1,2", false) + "044期 和值大小【" + f44 +
                              "】 等开\r\n";
    // Each comparison adds 0 or 1, counting the decided forecasts that match 小, 大, 小 in turn.
    int hits = 0;
    hits += f41 == "小";
    hits += f42 == "大";
    hits += f43 == "小";
    // The rate is taken over all 4 periods, the open one included: 2 hits give 2/4 = 50, so the
    // table is indexed by the hit count 0 to 3.
    const std::string rates[] = {"0", "25", "50", "75"};
    // Two blank lines separate the forecast lines from the summary, and the output ends right
    // after the risk notice, with no line break.
    EXPECT_EQ(run.out, lines + "\r\n\r\n当前计划统计：总计4期，中" + std::to_string(hits) +
                           "期，挂" + std::to_string(3 - hits) + "期，中奖率为" + rates[hits] +
                           "%\r\n彩票有风险，投注需谨慎！");
}

TEST(PlanReplay, RebuildIsReproducibleWithAFixedUptime) {
    test::TempDir dir;
    std::string history;
    // Serials run from 60 down to 1, so the newest draw comes first. Serial 7 becomes 20261211007
    // and 42 becomes 20261211042. The faces serial%6+1, 3 and serial%5+1 always stay within 1..6.
    for (int serial = 60; serial >= 1; --serial) {
        history += "t|+|20261211" + std::string(serial < 10 ? "00" : "0") + std::to_string(serial) +
                   "|+|2026-12-11 08:30:00|+|" + std::to_string(serial % 6 + 1) + ",3," +
                   std::to_string(serial % 5 + 1) + "|+|" + std::to_string(serial * 1000 + 1) +
                   "\n";
    }
    const std::string file = dir.Write("history.txt", history).string();
    const ReplayRun first = Replay({file, "--uptime", "123", "--uptime-step", "7"});
    // The FILE may come before or after the options, and both orders must print the same text.
    const ReplayRun second = Replay({"--uptime", "123", "--uptime-step", "7", file});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    // Only the newest 50 draws are replayed: windows of 3 from serial 011 on.
    EXPECT_TRUE(first.out.starts_with("011-013期 和值大小【")) << first.out;
    EXPECT_NE(first.out.find("等开\r\n\r\n\r\n当前计划统计：总计"), std::string::npos);
    EXPECT_TRUE(first.out.ends_with("%\r\n彩票有风险，投注需谨慎！"));
    // Moving the uptime by one changes the seeds and so the printed forecasts.
    EXPECT_NE(Replay({file, "--uptime", "124", "--uptime-step", "7"}).out, first.out);

    const ReplayRun single =
        Replay({file, "--periods", "1", "--uptime", "123", "--plan", "和值单双"});
    ASSERT_EQ(single.code, 0) << single.err;
    EXPECT_TRUE(single.out.starts_with("011期 和值单双【")) << single.out;
}

TEST(PlanReplay, BadInputIsRefusedWithAClearMessage) {
    test::TempDir dir;
    const std::string bad =
        dir.Write("bad.txt", "t|+|20261211001|+|x|+|1,2,3|+|5\n\nt|+|20261211002|+|x|+|1,2,3\n")
            .string();
    const std::string good = dir.Write("good.txt", "t|+|20261211001|+|x|+|1,2,3|+|5\n").string();
    // Code 1 is expected for an unreadable file or bad content, and code 2 for a wrong command
    // line; no case writes any output.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{(dir.Path() / "missing.txt").string()}, 1, "cannot read"},
        {{dir.Path().string()}, 1, "cannot read"},
        {{bad}, 1, "line 3: a draw needs five fields joined by |+|"},
        {{good, "--plan", "和值"}, 1, "unknown plan type 和值"},
        {{good, "--periods", "0"}, 2, "--periods must be 1, 2 or 3"},
        {{good, "--periods", "2x"}, 2, "--periods must be 1, 2 or 3"},
        {{good, "--periods"}, 2, "--periods needs a value"},
        {{good, "--uptime", "abc"}, 2, "--uptime needs an integer"},
        {{good, "--fast"}, 2, "unknown option --fast"},
        {{}, 2, "no FILE given"},
        {{good, good}, 2, "more than one FILE"},
    };
    for (const Case& c : cases) {
        const ReplayRun run = Replay(c.args);
        EXPECT_EQ(run.code, c.code) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// Every row is checked before anything is replayed: a wrong row is refused with its
// line number, the same whether the history comes from a file or standard input.
TEST(PlanReplay, BadRowsAreRefusedWithTheirLineNumber) {
    const std::string good = "t|+|20261211001|+|2026-12-11 08:30:00|+|1,2,3|+|5\r\n";
    struct Case {
        std::string row;
        const char* message;
    } cases[] = {
        {"t|+|2026121100x|+|x|+|1,2,3|+|5", "line 2: the period is not a period number"},
        {"t|+||+|x|+|1,2,3|+|5", "line 2: the period is not a period number"},
        {"t|+|20261211000|+|x|+|1,2,3|+|5", "line 2: the period is not a period number"},
        {"t|+|20261211002|+|x|+|1,2,7|+|5", "line 2: the numbers are not three faces 1..6"},
        {"t|+|20261211002|+|x|+|1,2|+|5", "line 2: the numbers are not three faces 1..6"},
        {"t|+|20261211002|+|x|+|1,2,3,4|+|5", "line 2: the numbers are not three faces 1..6"},
        {"t|+|20261211002|+|x|+|1,2,3,|+|5", "line 2: the numbers are not three faces 1..6"},
        {"t|+|20261211002|+|x|+|1, 2,3|+|5", "line 2: the numbers are not three faces 1..6"},
        {"t|+|20261211002|+|x|+|0,2,3|+|5", "line 2: the numbers are not three faces 1..6"},
        {"t|+|20261211002|+|" + std::string(4100, 'x') + "|+|1,2,3|+|5",
         "line 2: the line is longer than 4096 bytes"},
        // Far longer than any row: refused without being read whole.
        {std::string(8 * 1024 * 1024, 'x'), "line 2: the line is longer than 4096 bytes"},
        {"t|+|20261211002|+|x|+|1,2,3|+|5|+|", "line 2: a draw needs five fields"},
        {"t|+|20261211002|+|x\"|+|1,2,3|+|5", "line 2: a field holds a control character"},
        {"t|+|20261231\xFF|+|x|+|1,2,3|+|5", "line 2: the line is neither UTF-8 nor GBK"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        const std::string history = good + c.row + "\n" + good;
        const std::string file = dir.Write("history.txt", history).string();
        // The same history is fed both through standard input and from a file in --live mode, and
        // both runs must refuse it the same way.
        for (const ReplayRun& run : {Replay({"-"}, history), Replay({file, "--live"})}) {
            EXPECT_EQ(run.code, 1) << c.message;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
        }
    }
    // A row at the limit is fine.
    const std::string longest = "t|+|20261211002|+|" + std::string(4096 - 30, 'x') + "|+|4,5,6|+|5";
    ASSERT_EQ(longest.size(), 4096u);
    EXPECT_EQ(Replay({"-"}, good + longest + "\r\n").code, 0);
}

TEST(PlanReplay, UsageListsThePlanTypes) {
    // An unknown option alone is enough to print the usage on the error stream and exit with 2.
    const ReplayRun run = Replay({"--bogus"});
    EXPECT_EQ(run.code, 2);
    for (const char* type :
         {"和值大小", "和值单双", "个位定N码", "独胆定N码", "二同号复选", "三不同号"}) {
        EXPECT_NE(run.err.find(type), std::string::npos) << type;
    }
    // What the list names is accepted.
    const std::string history = "t|+|20261211001|+|2026-12-11 08:30:00|+|1,2,3|+|5\n";
    // Several N values in the 定N码 types are accepted, from 0 for 独胆 up to 6, together with further
    // 复选 and 不同号 variants.
    for (const char* type :
         {"和值大小", "和值单双", "百位定3码", "十位定1码", "个位定6码", "独胆定0码", "独胆定6码",
          "一同号复选", "三同号复选", "一不同号", "二不同号通选"}) {
        EXPECT_EQ(Replay({"-", "--live", "--plan", type}, history).code, 0) << type;
    }
}

}  // namespace
}  // namespace veltra
