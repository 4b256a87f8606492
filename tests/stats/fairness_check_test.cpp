#include "stats/fairness_check.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/stats/stats_fixture.h"

namespace veltra {
namespace {

TEST(Fairness, TailChancesMatchPublishedTables) {
    struct Case {
        double statistic;
        int df;
        double p;
    };
    // Critical values of the chi-square table.
    const Case chiSquare[] = {{11.070, 5, 0.05}, {15.086, 5, 0.01},  {7.815, 3, 0.05},
                              {11.345, 3, 0.01}, {18.307, 10, 0.05}, {3.841, 1, 0.05},
                              {4.351, 5, 0.50}};
    for (const Case& c : chiSquare)
        EXPECT_NEAR(ChiSquareTailChance(c.statistic, c.df), c.p, 2e-4) << c.statistic;
    // Two-sided normal: 1.960 and 2.576.
    EXPECT_NEAR(NormalTwoSidedChance(1.960), 0.05, 1e-4);
    EXPECT_NEAR(NormalTwoSidedChance(-2.576), 0.01, 1e-4);
    EXPECT_DOUBLE_EQ(NormalTwoSidedChance(0), 1.0);
}

TEST(Fairness, HolmStepsDown) {
    struct Case {
        std::vector<double> p;
        std::vector<bool> rejected;
    };
    const Case cases[] = {
        {{0.004, 0.02, 0.03, 0.5}, {false, false, false, false}},  // 0.004 > 0.01/4
        {{0.02, 0.002, 0.004}, {false, true, true}},  // 0.002 ≤ 0.01/3, 0.004 ≤ 0.01/2
        {{0.009}, {true}},
        {{0.009, 0.9}, {false, false}},
        {{0.001, 0.001, 0.001, 0.001}, {true, true, true, true}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(HolmRejections(c.p, 0.01), c.rejected);
}

// n draws whose 3n faces are the given faces in order.
std::vector<DiceDraw> DrawsOfFaces(const std::vector<int>& faces) {
    std::vector<DiceFaces> triples;
    for (size_t i = 0; i + 2 < faces.size(); i += 3)
        triples.push_back({faces[i], faces[i + 1], faces[i + 2]});
    return test::DrawsOf(triples);
}

// n draws running through the 216 outcomes, each cycle in the same shuffled order
// (a fixed generator): every whole cycle is a perfectly even history.
std::vector<DiceDraw> EvenDraws(int n) {
    std::vector<DiceFaces> cycle;
    for (int k = 0; k < 216; ++k) cycle.push_back({k / 36 + 1, k / 6 % 6 + 1, k % 6 + 1});
    uint64_t state = 7;
    for (size_t i = cycle.size() - 1; i > 0; --i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        std::swap(cycle[i], cycle[(state >> 33) % (i + 1)]);
    }
    std::vector<DiceFaces> faces;
    for (int i = 0; i < n; ++i) faces.push_back(cycle[static_cast<size_t>(i % 216)]);
    return test::DrawsOf(faces);
}

TEST(Fairness, FacesAgainstHalfTheDrawsEach) {
    // 20 draws, 60 faces: 15 ones, 5 twos, 10 of the rest against 10 each:
    // chi2 = 25/10 + 25/10 = 5, with 5 df p = 0.4159.
    std::vector<int> faces(15, 1);
    faces.insert(faces.end(), 5, 2);
    for (int face = 3; face <= 6; ++face) faces.insert(faces.end(), 10, face);
    const FairnessTest test = CheckFairness(DrawsOfFaces(faces)).tests[0];
    ASSERT_TRUE(test.applies);
    EXPECT_EQ(test.kind, FairnessTestKind::kFaces);
    EXPECT_DOUBLE_EQ(test.chi2, 5.0);
    EXPECT_EQ(test.df, 5);
    EXPECT_NEAR(test.p, 0.4159, 1e-4);
    // 9 draws expect 4.5 of each face: too few.
    EXPECT_FALSE(CheckFairness(EvenDraws(9)).tests[0].applies);
    EXPECT_TRUE(CheckFairness(EvenDraws(10)).tests[0].applies);
}

TEST(Fairness, SumsPoolFromEachEndInward) {
    // Classes after pooling, worked out by hand from the sums' shares (1, 3, 6, 10, 15,
    // 21, 25, 27, 27, 25, ... of 216): the outermost class joins its neighbour until it
    // expects 5, and the test applies when every class left does. At 10 draws: 3..10
    // against 11..18 (5 each). At 14: 3..9, then 10 expects 1.75. At 52: 3..7, 8..13 and
    // 14..18 (8 expects 5.06); at 54 3..6 and 15..18 are enough and 7 expects 3.75. At 72:
    // 3..6, 7, ..., 14, 15..18. At 216: 3..5 and 16..18. At 1079 only 3 and 18 join their
    // neighbours; at 1080 none.
    const std::pair<int, int> cases[] = {{9, -1},  {10, 1},  {13, 1},   {14, -1},   {51, -1},
                                         {52, 7},  {53, 7},  {54, -1},  {71, -1},   {72, 9},
                                         {216, 11}, {1079, 13}, {1080, 15}};
    for (const auto& [n, df] : cases) {
        const FairnessTest test = CheckFairness(EvenDraws(n)).tests[1];
        EXPECT_EQ(test.applies, df >= 0) << n;
        if (df >= 0) {
            EXPECT_EQ(test.df, df) << n;
        }
    }
    // A whole cycle of outcomes has exactly the expected sums.
    const FairnessTest even = CheckFairness(EvenDraws(216)).tests[1];
    EXPECT_NEAR(even.chi2, 0.0, 1e-12);
    EXPECT_NEAR(even.p, 1.0, 1e-12);
}

TEST(Fairness, FormsAgainstTheirShares) {
    // 216 draws: 12 三同号, 84 二同号, 24 三连号, 96 other 三不同号 against 6, 90, 24, 96:
    // chi2 = 36/6 + 36/90 = 6.4, 3 df.
    std::vector<DiceFaces> faces;
    faces.insert(faces.end(), 12, {2, 2, 2});
    faces.insert(faces.end(), 84, {1, 1, 5});
    faces.insert(faces.end(), 24, {2, 3, 4});
    faces.insert(faces.end(), 96, {1, 3, 6});
    const FairnessTest test = CheckFairness(test::DrawsOf(faces)).tests[2];
    ASSERT_TRUE(test.applies);
    EXPECT_NEAR(test.chi2, 6.4, 1e-12);
    EXPECT_EQ(test.df, 3);
    EXPECT_NEAR(test.p, 0.0937, 1e-4);
    // 三同号 expects 6/216 of the draws: 5 needs 180 of them.
    EXPECT_FALSE(CheckFairness(EvenDraws(179)).tests[2].applies);
    EXPECT_TRUE(CheckFairness(EvenDraws(180)).tests[2].applies);
}

TEST(Fairness, RunsOfBigAndSmall) {
    const DiceFaces big = {6, 6, 6}, small = {1, 1, 1};
    // 大大大小小小: 2 runs against a mean of 4, variance 2·9·12/(36·5) = 1.2.
    const FairnessTest test =
        CheckFairness(test::DrawsOf({big, big, big, small, small, small})).tests[3];
    ASSERT_TRUE(test.applies);
    EXPECT_EQ(test.runs, 2);
    EXPECT_NEAR(test.z, -2 / std::sqrt(1.2), 1e-12);
    EXPECT_NEAR(test.p, 0.0679, 1e-4);
    // Only one side, or each side once (two runs whatever the order): nothing to test.
    EXPECT_FALSE(CheckFairness(test::DrawsOf({big, big, big})).tests[3].applies);
    EXPECT_FALSE(CheckFairness(test::DrawsOf({big, small})).tests[3].applies);
    EXPECT_TRUE(CheckFairness(test::DrawsOf({big, small, small})).tests[3].applies);
}

TEST(Fairness, OneVerdictOverTheTestsThatApply) {
    const FairnessCheck few = CheckFairness(EvenDraws(1));
    EXPECT_EQ(few.verdict, FairnessVerdict::kTooFewDraws);
    EXPECT_EQ(few.applied, 0);
    EXPECT_EQ(FairnessVerdictWord(few.verdict), "期数不足");

    const FairnessCheck even = CheckFairness(EvenDraws(432));
    EXPECT_EQ(even.applied, 4);
    EXPECT_EQ(even.verdict, FairnessVerdict::kConsistent);
    EXPECT_EQ(FairnessVerdictWord(even.verdict), "与公平骰子相符");

    // Loaded dice: every draw 1,1,2 or 6,6,5, alternating.
    std::vector<DiceFaces> loaded;
    for (int i = 0; i < 300; ++i) loaded.push_back(i % 2 ? DiceFaces{1, 1, 2} : DiceFaces{6, 6, 5});
    const FairnessCheck check = CheckFairness(test::DrawsOf(loaded));
    EXPECT_EQ(check.verdict, FairnessVerdict::kDeviates);
    EXPECT_EQ(FairnessVerdictWord(check.verdict), "偏离公平骰子");
    EXPECT_TRUE(check.tests[0].deviates);
}

}  // namespace
}  // namespace veltra
