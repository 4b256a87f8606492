// The items the statistics follow for each draw of three dice (sums, big/small,
// odd/even, forms, faces, spreads), with their names and their chance under fair dice.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/dice_faces.h"

namespace veltra {

// One draw as the statistics read it.
struct DiceDraw {
    std::string period;  // the period text as drawn
    std::string day;     // the lottery day, in a form that sorts as text; only day spans read it
    DiceFaces faces{};
};

// Items, in the order every table shows them:
//   0..15  和值3 … 和值18        16 大 (11..18)   17 小   18 单   19 双
//   20 三同号  21 二同号  22 三不同号  23 三连号 (three distinct consecutive faces)
//   24..29 号码1 … 号码6 (the draw shows that face at least once)
//   30..35 跨度0 … 跨度5 (largest face minus smallest)
inline constexpr int kDiceItemCount = 36;
inline constexpr int kFirstSumItem = 0;  // 和值3
inline constexpr int kBigItem = 16;
inline constexpr int kSmallItem = 17;
inline constexpr int kOddItem = 18;
inline constexpr int kEvenItem = 19;
inline constexpr int kTripleItem = 20;
inline constexpr int kPairItem = 21;
inline constexpr int kDistinctItem = 22;
inline constexpr int kStraightItem = 23;
inline constexpr int kFirstFaceItem = 24;    // 号码1
inline constexpr int kFirstSpreadItem = 30;  // 跨度0

constexpr int SumItem(int sum) {
    return kFirstSumItem + sum - 3;
}
constexpr int FaceItem(int face) {
    return kFirstFaceItem + face - 1;
}
constexpr int SpreadItem(int spread) {
    return kFirstSpreadItem + spread;
}

// Bit i set: the draw has item i.
using DiceItemSet = uint64_t;

// The outcomes of three fair dice, all equally likely.
inline constexpr int kDiceOutcomes = 216;

// The items of a draw; faces must be 1..6.
DiceItemSet ItemsOfFaces(const DiceFaces& faces);
inline bool HasItem(DiceItemSet items, int item) {
    return (items >> item) & 1u;
}

// The item's name as tables show it ("和值3", "大", "三连号", "号码1", "跨度0").
std::string_view DiceItemName(int item);

// How many of the 216 outcomes of fair dice have the item, and that as a chance.
int DiceItemOutcomes(int item);
double DiceItemChance(int item);

}  // namespace veltra
