// Items of a draw: one table of the 216 outcomes, built once at compile time.
#include "stats/dice_items.h"

#include <algorithm>

namespace veltra {
namespace {

constexpr DiceItemSet Bit(int item) {
    return DiceItemSet{1} << item;
}

// Finds every item of one ordered outcome. For 2,3,4: the sum is 9, giving 和值9, small and odd. The
// faces are distinct with a spread of 2, giving 三不同号 and 三连号. Then come the faces 2, 3, 4 and 跨度2.
constexpr DiceItemSet ComputeItems(int a, int b, int c) {
    const int low = std::min({a, b, c});
    const int high = std::max({a, b, c});
    const int sum = a + b + c;
    DiceItemSet items = Bit(SumItem(sum));
    items |= Bit(sum >= 11 ? kBigItem : kSmallItem);
    items |= Bit(sum % 2 == 1 ? kOddItem : kEvenItem);
    if (a == b && b == c) {
        items |= Bit(kTripleItem);
    } else if (a == b || b == c || a == c) {
        items |= Bit(kPairItem);
    } else {
        items |= Bit(kDistinctItem);
        // Among three distinct faces, a spread of exactly 2 means the faces are consecutive.
        if (high - low == 2) items |= Bit(kStraightItem);
    }
    items |= Bit(FaceItem(a)) | Bit(FaceItem(b)) | Bit(FaceItem(c));
    items |= Bit(SpreadItem(high - low));
    return items;
}

// Reads the faces as base-6 digits, so 1,1,1 is 0 and 6,6,6 is 215. Faces must be 1..6.
constexpr int OutcomeIndex(int a, int b, int c) {
    return (a - 1) * 36 + (b - 1) * 6 + (c - 1);
}

constexpr std::array<DiceItemSet, kDiceOutcomes> kOutcomeItems = [] {
    std::array<DiceItemSet, kDiceOutcomes> table{};
    for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b)
            for (int c = 1; c <= 6; ++c) table[OutcomeIndex(a, b, c)] = ComputeItems(a, b, c);
    return table;
}();

// Counts, for each item, the outcomes whose set has its bit. 三同号 gets 6, and 三连号 gets 24 (four
// runs times six orders).
constexpr std::array<int, kDiceItemCount> kItemOutcomes = [] {
    std::array<int, kDiceItemCount> counts{};
    for (const DiceItemSet items : kOutcomeItems)
        for (int item = 0; item < kDiceItemCount; ++item) counts[item] += (items >> item) & 1u;
    return counts;
}();

constexpr std::array<std::string_view, kDiceItemCount> kItemNames = {
    "和值3",  "和值4",  "和值5",  "和值6",  "和值7",    "和值8",  "和值9",  "和值10", "和值11",
    "和值12", "和值13", "和值14", "和值15", "和值16",   "和值17", "和值18", "大",     "小",
    "单",     "双",     "三同号", "二同号", "三不同号", "三连号", "号码1",  "号码2",  "号码3",
    "号码4",  "号码5",  "号码6",  "跨度0",  "跨度1",    "跨度2",  "跨度3",  "跨度4",  "跨度5",
};

}  // namespace

DiceItemSet ItemsOfFaces(const DiceFaces& faces) {
    return kOutcomeItems[OutcomeIndex(faces[0], faces[1], faces[2])];
}

std::string_view DiceItemName(int item) {
    return kItemNames[item];
}

int DiceItemOutcomes(int item) {
    return kItemOutcomes[item];
}

// Gives the share of equally likely outcomes; 三同号 gives 6/216, about 0.028.
double DiceItemChance(int item) {
    return static_cast<double>(kItemOutcomes[item]) / kDiceOutcomes;
}

}  // namespace veltra
