// Chi-square and normal distributions from Boost.Math.
#include "stats/fairness_check.h"

#include <algorithm>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "stats/stats_policy.h"

namespace veltra {
namespace {

// One class of a chi-square test: what was seen, and its share in 216ths.
struct ChiClass {
    int64_t observed = 0;
    int64_t outcomes = 0;
};

// Whether the class expects at least kLeastExpected of trials things classed (draws,
// or dice for the faces); compared in 216ths, so "at least 5" has no rounding.
bool ExpectsEnough(const ChiClass& c, int64_t trials) {
    return c.outcomes * trials >= int64_t{kLeastExpected} * kDiceOutcomes;
}

// The classes' shares add up to 216; the test applies when every class expects enough.
FairnessTest ChiSquare(FairnessTestKind kind, const std::deque<ChiClass>& classes, int64_t trials) {
    FairnessTest test;
    test.kind = kind;
    const bool enough = classes.size() >= 2 &&
                        std::all_of(classes.begin(), classes.end(),
                                    [&](const ChiClass& c) { return ExpectsEnough(c, trials); });
    if (!enough) return test;
    double chi2 = 0;
    for (const ChiClass& c : classes) {
        const double expected = static_cast<double>(trials * c.outcomes) / kDiceOutcomes;
        const double diff = static_cast<double>(c.observed) - expected;
        chi2 += diff * diff / expected;
    }
    test.applies = true;
    test.chi2 = chi2;
    test.df = static_cast<int>(classes.size()) - 1;
    test.p = ChiSquareTailChance(chi2, test.df);
    return test;
}

FairnessTest RunsTest(std::span<const DiceDraw> draws) {
    FairnessTest test;
    test.kind = FairnessTestKind::kRuns;
    int64_t big = 0;
    int runs = 0;
    int previous = -1;
    for (const DiceDraw& draw : draws) {
        const int isBig = HasItem(ItemsOfFaces(draw.faces), kBigItem) ? 1 : 0;
        big += isBig;
        if (isBig != previous) ++runs;
        previous = isBig;
    }
    const double n = static_cast<double>(draws.size());
    const double small = n - static_cast<double>(big);
    const double twoBigSmall = 2.0 * static_cast<double>(big) * small;
    // Zero when either side is missing, or when each occurs once (two runs whatever
    // the order): the test has nothing to measure then.
    const double variance = twoBigSmall * (twoBigSmall - n) / (n * n * (n - 1));
    if (big == 0 || small == 0 || !(variance > 0)) return test;
    const double mean = twoBigSmall / n + 1.0;
    test.applies = true;
    test.runs = runs;
    test.z = (runs - mean) / std::sqrt(variance);
    test.p = NormalTwoSidedChance(test.z);
    return test;
}

}  // namespace

FairnessCheck CheckFairness(std::span<const DiceDraw> draws) {
    const auto n = static_cast<int64_t>(draws.size());
    std::array<int64_t, 7> faces{};
    std::array<int64_t, 19> sums{};
    std::array<int64_t, 4> forms{};  // 三同号, 二同号, 三连号, other 三不同号
    for (const DiceDraw& draw : draws) {
        for (const int face : draw.faces) ++faces[static_cast<size_t>(face)];
        ++sums[static_cast<size_t>(draw.faces[0] + draw.faces[1] + draw.faces[2])];
        const DiceItemSet items = ItemsOfFaces(draw.faces);
        const size_t form = HasItem(items, kTripleItem)     ? 0
                            : HasItem(items, kPairItem)     ? 1
                            : HasItem(items, kStraightItem) ? 2
                                                            : 3;
        ++forms[form];
    }

    FairnessCheck check;
    // Each of the 3N dice shows a face with 36 of 216: N/2 expected per face.
    std::deque<ChiClass> faceClasses;
    for (int face = 1; face <= 6; ++face)
        faceClasses.push_back({faces[static_cast<size_t>(face)], kDiceOutcomes / 6});
    check.tests[0] = ChiSquare(FairnessTestKind::kFaces, faceClasses, 3 * n);

    std::deque<ChiClass> sumClasses;
    for (int sum = 3; sum <= 18; ++sum)
        sumClasses.push_back({sums[static_cast<size_t>(sum)], DiceItemOutcomes(SumItem(sum))});
    // Pooled from each end inward: the outermost class is merged into its neighbour until
    // it expects enough; the test then applies only when every class left expects enough
    // too. The middle sums (27/216) need 40 draws, and between the ends and the middle a
    // class can still expect too few (from 14 to 51 draws, and again from 54 to 71), so
    // the test does not apply at every size above the first that it applies at.
    const auto tooFew = [&](const ChiClass& c) { return !ExpectsEnough(c, n); };
    while (sumClasses.size() >= 2 && tooFew(sumClasses.front())) {
        sumClasses[1].observed += sumClasses.front().observed;
        sumClasses[1].outcomes += sumClasses.front().outcomes;
        sumClasses.pop_front();
    }
    while (sumClasses.size() >= 2 && tooFew(sumClasses.back())) {
        ChiClass& inner = sumClasses[sumClasses.size() - 2];
        inner.observed += sumClasses.back().observed;
        inner.outcomes += sumClasses.back().outcomes;
        sumClasses.pop_back();
    }
    check.tests[1] = ChiSquare(FairnessTestKind::kSums, sumClasses, n);

    const std::deque<ChiClass> formClasses = {
        {forms[0], 6}, {forms[1], 90}, {forms[2], 24}, {forms[3], 96}};
    check.tests[2] = ChiSquare(FairnessTestKind::kForms, formClasses, n);
    check.tests[3] = RunsTest(draws);

    std::vector<double> pValues;
    std::vector<FairnessTest*> applying;
    for (FairnessTest& test : check.tests) {
        if (!test.applies) continue;
        applying.push_back(&test);
        pValues.push_back(test.p);
    }
    const std::vector<bool> rejected = HolmRejections(pValues, kFairnessLevel);
    for (size_t i = 0; i < applying.size(); ++i) applying[i]->deviates = rejected[i];
    const size_t m = applying.size();
    check.applied = static_cast<int>(m);
    if (m == 0) {
        check.verdict = FairnessVerdict::kTooFewDraws;
    } else if (std::any_of(applying.begin(), applying.end(),
                           [](const FairnessTest* t) { return t->deviates; })) {
        check.verdict = FairnessVerdict::kDeviates;
    } else {
        check.verdict = FairnessVerdict::kConsistent;
    }
    return check;
}

double ChiSquareTailChance(double chi2, int df) {
    const boost::math::chi_squared_distribution<double, StatsPolicy> dist(df);
    return cdf(complement(dist, chi2));
}

double NormalTwoSidedChance(double z) {
    const boost::math::normal_distribution<double, StatsPolicy> normal;
    return std::min(1.0, 2.0 * cdf(complement(normal, std::fabs(z))));
}

std::vector<bool> HolmRejections(std::span<const double> pValues, double level) {
    // The k-th smallest of m p-values (k from 0) is rejected at level / (m − k), as
    // long as every smaller one was.
    std::vector<size_t> order(pValues.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return pValues[a] < pValues[b]; });
    std::vector<bool> rejected(pValues.size(), false);
    const size_t m = pValues.size();
    for (size_t k = 0; k < m; ++k) {
        if (!(pValues[order[k]] <= level / static_cast<double>(m - k))) break;
        rejected[order[k]] = true;
    }
    return rejected;
}

std::string_view FairnessTestKey(FairnessTestKind kind) {
    switch (kind) {
        case FairnessTestKind::kFaces:
            return "faces";
        case FairnessTestKind::kSums:
            return "sums";
        case FairnessTestKind::kForms:
            return "forms";
        default:
            return "runs";
    }
}

std::string_view FairnessTestName(FairnessTestKind kind) {
    switch (kind) {
        case FairnessTestKind::kFaces:
            return "号码";
        case FairnessTestKind::kSums:
            return "和值";
        case FairnessTestKind::kForms:
            return "形态";
        default:
            return "大小游程";
    }
}

std::string_view FairnessVerdictWord(FairnessVerdict verdict) {
    switch (verdict) {
        case FairnessVerdict::kConsistent:
            return "与公平骰子相符";
        case FairnessVerdict::kDeviates:
            return "偏离公平骰子";
        default:
            return "期数不足";
    }
}

}  // namespace veltra
