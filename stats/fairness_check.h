// Whether a span of draws looks like fair dice: four tests and one verdict over them.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "stats/dice_items.h"

namespace veltra {

enum class FairnessTestKind { kFaces, kSums, kForms, kRuns };
inline constexpr int kFairnessTestCount = 4;

struct FairnessTest {
    FairnessTestKind kind = FairnessTestKind::kFaces;
    bool applies = false;   // false: too few draws for this test (期数不足)
    double chi2 = 0;        // chi-square tests: the statistic
    int df = 0;             //   and its degrees of freedom
    int runs = 0;           // runs test: runs of 大/小
    double z = 0;           //   and its standard score
    double p = 1;           // p-value when it applies
    bool deviates = false;  // rejected by Holm's method over the tests that apply
};

enum class FairnessVerdict { kTooFewDraws, kConsistent, kDeviates };

struct FairnessCheck {
    // Faces, sums, forms, runs, in that order.
    std::array<FairnessTest, kFairnessTestCount> tests{};
    int applied = 0;  // tests that apply
    FairnessVerdict verdict = FairnessVerdict::kTooFewDraws;
};

// Every class of a chi-square test must expect at least this many draws.
inline constexpr int kLeastExpected = 5;
// The family-wise level of the verdict.
inline constexpr double kFairnessLevel = 0.01;

// The tests over draws (oldest first):
// - faces: the 3N faces against N/2 each, 5 df;
// - sums: the sums against their 216ths, the outermost class on each side merged into
//   its neighbour until it expects at least kLeastExpected;
// - forms: 三同号 / 二同号 / 三连号 / other 三不同号 against 6, 90, 24, 96 of 216, 3 df;
//   a chi-square test applies only when every class expects at least kLeastExpected;
// - runs: Wald–Wolfowitz on the 大/小 sequence, two-sided normal p-value; applies when
//   the runs' variance is positive (both 大 and 小 occur, not once each).
// The verdict rejects fairness when Holm's method at kFairnessLevel rejects any test
// that applies; with none applying it is kTooFewDraws.
FairnessCheck CheckFairness(std::span<const DiceDraw> draws);

// The chance that a chi-square variable with df degrees of freedom is at least chi2.
double ChiSquareTailChance(double chi2, int df);
// The chance that a standard normal variable is at least |z| away from 0.
double NormalTwoSidedChance(double z);
// Holm's method: which of the p-values are rejected at the family-wise level.
std::vector<bool> HolmRejections(std::span<const double> pValues, double level);

// The test's name in JSON ("faces", "sums", "forms", "runs") and in tables ("号码" …).
std::string_view FairnessTestKey(FairnessTestKind kind);
std::string_view FairnessTestName(FairnessTestKind kind);
// "与公平骰子相符", "偏离公平骰子" or "期数不足".
std::string_view FairnessVerdictWord(FairnessVerdict verdict);

}  // namespace veltra
