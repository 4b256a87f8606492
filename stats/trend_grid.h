// The rows of a trend grid (走势图): one per draw, oldest first, with every item's
// running omission after that draw.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "stats/dice_items.h"

namespace veltra {

class TrendGrid {
  public:
    TrendGrid() = default;
    // The grid of draws (oldest first); the draws are copied.
    explicit TrendGrid(std::span<const DiceDraw> draws);

    int Rows() const { return static_cast<int>(draws.size()); }
    // Row 0 is the oldest draw.
    const DiceDraw& Draw(int row) const { return draws[static_cast<size_t>(row)]; }
    DiceItemSet Items(int row) const { return itemSets[static_cast<size_t>(row)]; }
    bool Hit(int row, int item) const { return HasItem(Items(row), item); }
    // 0 where the row's draw has the item; otherwise the draws since the last one that
    // had it, this one included, counted from the grid's first row (so the first row
    // without it shows 1). The last row's omission is the item's current omission.
    int Omission(int row, int item) const {
        return omissions[static_cast<size_t>(row) * kDiceItemCount + static_cast<size_t>(item)];
    }
    // How many of the row's dice show face (1..6).
    int FaceCount(int row, int face) const;

  private:
    std::vector<DiceDraw> draws;
    std::vector<DiceItemSet> itemSets;
    std::vector<int32_t> omissions;  // Rows() × kDiceItemCount
};

}  // namespace veltra
