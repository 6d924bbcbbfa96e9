/*
 * Plans a search's time in two steps: a budget from the limits, then a factor from how the depths
 * went that moves the optimum but never the maximum.
 */
#include "search/strong/time_manager.h"

#include <algorithm>

namespace kestrova::strong {

TimeBudget timeBudget(const SearchLimits& limits) {
    TimeBudget budget;
    const std::int64_t hard = limits.hardLimitMs;
    const SearchLimits::Clock& clock = limits.clock;
    if (limits.fixedMoveTime || clock.timeLeftMs <= 0) {
        budget.optimumMs = limits.budgetMs * 4 / 5;
        budget.maximumMs = std::min(hard, limits.budgetMs * 3);
        return budget;
    }
    const int movesToGo = clock.movesToGo > 0 ? std::min(clock.movesToGo, MAX_MOVES_TO_GO) : TIME_HORIZON_MOVES;
    // With 70000 ms left, no moves to go and a 1000 ms increment: 70000 / 35 + 750 = 2750, and a
    // maximum of 13750 unless the hard limit is lower.
    const std::int64_t optimum = clock.timeLeftMs / movesToGo + std::max<std::int64_t>(clock.incrementMs, 0) * 3 / 4;
    budget.maximumMs = std::min(optimum * 5, hard);
    budget.optimumMs = std::min(optimum, budget.maximumMs);
    budget.fromClock = true;
    return budget;
}

double optimumScale(const IterationTrend& trend) {
    // 1.4 just after a change of move, down to 0.7 from seven stable depths on.
    const double stability = std::max(0.7, 1.4 - 0.1 * trend.stableDepths);
    const double falling = std::clamp(1.0 + trend.scoreDrop / 100.0, 0.9, 1.5);
    const double share = std::clamp(trend.bestMoveNodeShare, 0.0, 1.0);
    const double effort = (1.6 - share) * 1.5;
    return stability * falling * effort;
}

std::int64_t scaledOptimumMs(const TimeBudget& budget, double scale) {
    const double scaled = static_cast<double>(budget.optimumMs) * scale;
    // Compared before the cast, so that a huge product never reaches the integer conversion.
    if (scaled >= static_cast<double>(budget.maximumMs)) return budget.maximumMs;
    return std::max<std::int64_t>(static_cast<std::int64_t>(scaled), 0);
}

}  // namespace kestrova::strong
