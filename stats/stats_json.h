// The statistics of a span as one JSON object, for scripts:
// {"draws":N,"first":"…","last":"…","items":[{"name":…,"p":…,"count":…,"current":…,
//  "max":…,"mean":…,"maxRun":…,"expectedCount":…,"expectedGap":…,"chanceCurrent":…,
//  "chanceMax":…},…],"fairness":[{"test":"faces","chi2":…,"df":…,"p":…},
//  {"test":"sums",…},{"test":"forms",…},{"test":"runs","runs":…,"z":…,"p":…}]}
// Numbers are JSON numbers in their shortest round-trip form; a test that does not
// apply is {"test":"…"} alone.
#pragma once

#include <string>

#include "stats/span_statistics.h"

namespace veltra {

std::string SpanStatisticsJson(const SpanStatistics& stats);

}  // namespace veltra
