// What chance alone gives a forecast: the outcomes of one draw it hits, found by
// enumerating all 216 through the plan kind's own check, and the chance that a window
// of n draws hits.
#pragma once

#include <string_view>

#include "plan/plan_kind.h"

namespace veltra {

inline constexpr int kDrawOutcomes = 216;  // three dice

// How many of the 216 ordered outcomes of one draw the forecast hits.
int OutcomesHit(const PlanKind& kind, std::string_view forecast);
// 1 - (1 - outcomes/216)^draws: the chance that one of draws independent draws hits.
double WindowChance(int outcomes, int draws);

}  // namespace veltra
