// Choosing the span of draws the statistics read, from a history held oldest first.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "stats/dice_items.h"

namespace veltra {

// The newest n draws of history (all of them when it holds fewer).
std::span<const DiceDraw> NewestDraws(std::span<const DiceDraw> history, size_t n);

// The draws whose day lies in [firstDay, lastDay], days compared as texts. The
// history's days must not decrease from oldest to newest; empty when none lies there.
std::span<const DiceDraw> DrawsOfDays(std::span<const DiceDraw> history, std::string_view firstDay,
                                      std::string_view lastDay);

}  // namespace veltra
