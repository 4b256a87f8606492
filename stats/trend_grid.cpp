// Running omissions, filled in one pass.
#include "stats/trend_grid.h"

#include <algorithm>

namespace veltra {

TrendGrid::TrendGrid(std::span<const DiceDraw> span)
    : draws(span.begin(), span.end()),
      itemSets(span.size()),
      omissions(span.size() * kDiceItemCount) {
    // gap carries each item's running omission from row to row. It starts at 0, so an item missing
    // from the first row shows 1 there.
    std::array<int32_t, kDiceItemCount> gap{};
    for (size_t row = 0; row < draws.size(); ++row) {
        const DiceItemSet items = ItemsOfFaces(draws[row].faces);
        itemSets[row] = items;
        for (int item = 0; item < kDiceItemCount; ++item) {
            int32_t& g = gap[static_cast<size_t>(item)];
            // A hit resets to 0, and a miss adds one: miss, miss, hit, miss gives 1, 2, 0, 1.
            g = HasItem(items, item) ? 0 : g + 1;
            omissions[row * kDiceItemCount + static_cast<size_t>(item)] = g;
        }
    }
}

int TrendGrid::FaceCount(int row, int face) const {
    const DiceFaces& faces = Draw(row).faces;
    // Counts the dice equal to face; a face outside the values shown gives 0.
    return static_cast<int>(std::count(faces.begin(), faces.end(), face));
}

}  // namespace veltra
