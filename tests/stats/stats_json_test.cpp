/*
 * Round-trips the dozen-draw statistics through SpanStatisticsJson and parses the result with
 * nlohmann::json. It checks the header fields, the eleven fields of each item with every double
 * compared exactly, and the four fairness entries. A fairness test that does not apply carries
 * only its name. A second test checks the plain-text report for its opening line, the 三同号 row, the
 * forms verdict, the notice, and the absence of listed words.
 */
#include "stats/stats_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "stats/stats_text.h"
#include "tests/stats/stats_fixture.h"

namespace veltra {
namespace {

TEST(StatsJson, ParsesBackToTheSameFigures) {
    const SpanStatistics stats = ComputeSpanStatistics(test::DozenDraws());
    const std::string text = SpanStatisticsJson(stats);
    const nlohmann::json json = nlohmann::json::parse(text);
    EXPECT_EQ(json["draws"], 12);
    EXPECT_EQ(json["first"], "001");
    EXPECT_EQ(json["last"], "012");
    ASSERT_EQ(json["items"].size(), static_cast<size_t>(kDiceItemCount));
    for (int item = 0; item < kDiceItemCount; ++item) {
        const nlohmann::json& j = json["items"][static_cast<size_t>(item)];
        const ItemStats& s = stats.items[static_cast<size_t>(item)];
        // The eleven fields are name, p, count, current, max, maxRun, mean, expectedCount,
        // expectedGap, chanceCurrent and chanceMax.
        EXPECT_EQ(j.size(), 11u);
        EXPECT_EQ(j["name"], DiceItemName(item));
        EXPECT_TRUE(j["count"].is_number_integer());
        EXPECT_EQ(j["count"], s.count);
        EXPECT_EQ(j["current"], s.current);
        EXPECT_EQ(j["max"], s.max);
        EXPECT_EQ(j["maxRun"], s.maxRun);
        // Full precision: every double reads back bit for bit.
        EXPECT_EQ(j["p"].get<double>(), s.p);
        EXPECT_EQ(j["mean"].get<double>(), s.mean);
        EXPECT_EQ(j["expectedCount"].get<double>(), s.expectedCount);
        EXPECT_EQ(j["expectedGap"].get<double>(), s.expectedGap);
        EXPECT_EQ(j["chanceCurrent"].get<double>(), s.chanceCurrent);
        EXPECT_EQ(j["chanceMax"].get<double>(), s.chanceMax);
    }
    // A dozen draws: faces (expect 6 each), sums (3..10 against 11..18) and runs apply,
    // forms do not.
    const nlohmann::json& fairness = json["fairness"];
    ASSERT_EQ(fairness.size(), 4u);
    EXPECT_EQ(fairness[0]["test"], "faces");
    // Twelve draws give 36 faces, six expected per face, so all six classes stand and df = 5. The
    // sums pool into 3..10 and 11..18, six draws each, so df = 1.
    EXPECT_EQ(fairness[0]["df"], 5);
    EXPECT_EQ(fairness[0]["chi2"].get<double>(), stats.fairness.tests[0].chi2);
    EXPECT_EQ(fairness[0]["p"].get<double>(), stats.fairness.tests[0].p);
    EXPECT_EQ(fairness[1]["test"], "sums");
    EXPECT_EQ(fairness[1]["df"], 1);
    EXPECT_EQ(fairness[1]["chi2"].get<double>(), stats.fairness.tests[1].chi2);
    // 三同号 expects 5 only at 180 draws, so with 12 draws the forms entry has nothing beyond its
    // name.
    EXPECT_EQ(fairness[2], nlohmann::json::parse(R"({"test":"forms"})"));
    EXPECT_EQ(fairness[3]["test"], "runs");
    EXPECT_EQ(fairness[3]["runs"], stats.fairness.tests[3].runs);
    EXPECT_EQ(fairness[3]["z"].get<double>(), stats.fairness.tests[3].z);
    // Shortest forms: integers and whole numbers without a fraction, 1/216 as to_chars writes it.
    EXPECT_NE(text.find(R"("draws":12,)"), std::string::npos);
    EXPECT_NE(text.find(R"("name":"和值3","p":0.004629629629629629,"count":1,)"),
              std::string::npos);
    EXPECT_NE(text.find(R"("name":"和值11","p":0.125,"count":0,"current":12,"max":12,"mean":12,)"),
              std::string::npos);
}

TEST(StatsText, TableLegendFairnessAndNotice) {
    const std::string text = SpanStatisticsText(ComputeSpanStatistics(test::DozenDraws()));
    // rfind with a start of 0 returning 0 is a starts-with check on the first line.
    EXPECT_EQ(text.rfind("共12期，001 至 012\n", 0), 0u);
    // The 三同号 row: 6/216, 2 draws, 0.33 expected, 4 since the last, 6 the longest.
    EXPECT_NE(text.find("三同号         6/216         2      0.33         4"), std::string::npos)
        << text;
    EXPECT_NE(text.find("  形态：期数不足\n"), std::string::npos);
    EXPECT_NE(text.find("结论："), std::string::npos);
    EXPECT_NE(text.find(kStatsNotice), std::string::npos);
    // Each listed word must be absent from the whole report text.
    for (const char* word : {"该出", "必出", "预测", "推荐"})
        EXPECT_EQ(text.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace veltra
