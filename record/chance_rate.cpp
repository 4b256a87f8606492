// The chance rate.
#include "record/chance_rate.h"

#include <cmath>
#include <string>

namespace veltra {

// Tries every ordered triple from 1,1,1 to 6,6,6, each die as its decimal text, through the plan
// kind's own check. The count therefore lies between 0 and 216.
int OutcomesHit(const PlanKind& kind, std::string_view forecast) {
    int hits = 0;
    DrawNumbers numbers(3);
    for (int a = 1; a <= 6; ++a) {
        for (int b = 1; b <= 6; ++b) {
            for (int c = 1; c <= 6; ++c) {
                numbers[0] = std::to_string(a);
                numbers[1] = std::to_string(b);
                numbers[2] = std::to_string(c);
                if (kind.验证预测(numbers, forecast)) ++hits;
            }
        }
    }
    return hits;
}

double WindowChance(int outcomes, int draws) {
    // A window of zero or fewer draws has no chance. Example: 36 outcomes over 3 draws gives 1 -
    // (180/216)^3 ≈ 1 - 0.579 = 0.421.
    if (draws < 1) return 0.0;
    const double miss = 1.0 - static_cast<double>(outcomes) / kDrawOutcomes;
    return 1.0 - std::pow(miss, draws);
}

}  // namespace veltra
