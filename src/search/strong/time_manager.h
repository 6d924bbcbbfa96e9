#pragma once

#include <cstdint>

#include "search/search_result.h"

namespace kestrova::strong {

// The moves a clock without moves to go is shared over, and the most the
// moves to go count for.
constexpr int TIME_HORIZON_MOVES = 35;
constexpr int MAX_MOVES_TO_GO = 50;
// From this depth on the optimum follows how the iterations went.
constexpr int SCALE_FROM_DEPTH = 5;

// What a timed search may spend, in milliseconds from its start: no new depth
// starts once the optimum (as scaled) is spent, and no iteration runs past
// the maximum.
struct TimeBudget {
    std::int64_t optimumMs = 0;
    std::int64_t maximumMs = 0;
    // Planned from the clock: the optimum follows the iterations. Otherwise
    // (a fixed move time, or limits that carry no clock) it stays as given.
    bool fromClock = false;
};

// With a clock: the time left over the moves to go (or the horizon) and
// three quarters of the increment; the maximum five optimums. Both stay within
// the hard limit the clock already has, so within half the time left, the
// move overhead taken off it and any fixed time. Without one, the budget and
// the hard limit as they are: a new depth within four fifths of the budget, no
// iteration past three budgets.
TimeBudget timeBudget(const SearchLimits& limits);

// How the depths searched so far went, after a complete one.
struct IterationTrend {
    // The depths in a row that ended on the same best move: 0 when it has just
    // changed.
    int stableDepths = 0;
    // How far the score fell from the iterations before (negative: it rose).
    int scoreDrop = 0;
    // The share of the iteration's root nodes spent under the best move.
    double bestMoveNodeShare = 1.0;
};

// The factor on the optimum: more time when the best move has just changed,
// when the score falls and when other moves took many of the nodes; less
// when the move has held for several depths and took nearly all of them.
double optimumScale(const IterationTrend& trend);

// The optimum scaled, never past the maximum.
std::int64_t scaledOptimumMs(const TimeBudget& budget, double scale);

}  // namespace kestrova::strong
