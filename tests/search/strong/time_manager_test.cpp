// The strong search's share of the clock: the optimum and the maximum a
// clock gives, within the caps the clock already has, and how the optimum
// follows the iterations.

#include "search/strong/time_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "engine/time_control_fixture.h"

namespace kestrova::strong {
namespace {

using testing::level;

TEST(StrongTimeBudget, StaysWithinTheCapsOfEveryClock) {
    struct Case {
        TimeControl clock;
        std::int64_t optimum;
    };
    const Case cases[] = {
        {level(0, 10000, 100), 10000 / 35 + 75},      // the game's start at 10 s + 0.1 s
        {level(0, 2000, 100), 2000 / 35 + 75},        // later in the same game
        {level(0, 1000, 10), 1000 / 35 + 7},          // 1 s + 0.01 s
        {level(0, 200, 10), 200 / 35 + 7},            // and near its end
        {level(0, 60000, 0), 60000 / 35},             // sudden death
        {level(40, 300000, 0), 300000 / 41},          // forty moves to go and one
        {level(40, 500, 0, 20), 500 / 21},            // 0.5 s left for 21 moves
        {level(40, 300000, 0, 39), 150000},           // the last move of the control: half
        {level(120, 300000, 0), 300000 / 50},         // moves to go count for 50 at most
        {level(0, 800, 2000), 400},                   // an increment beyond the time left
        {level(0, 1, 0), 0},                          // a millisecond left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.clock.movesPerControl << " " << c.clock.timeLeftMs << " "
                                          << c.clock.incrementMs << " " << c.clock.movesInControl);
        const SearchLimits limits = c.clock.limits();
        const TimeBudget budget = timeBudget(limits);
        EXPECT_TRUE(budget.fromClock);
        EXPECT_EQ(budget.optimumMs, c.optimum);
        EXPECT_LE(budget.optimumMs, budget.maximumMs);
        EXPECT_LE(budget.maximumMs, limits.hardLimitMs);
        EXPECT_LE(budget.maximumMs, std::max(c.clock.timeLeftMs / 2, 1));
        EXPECT_LE(budget.maximumMs, budget.optimumMs * 5);
        // However much the iterations ask for, never past the maximum.
        EXPECT_EQ(scaledOptimumMs(budget, 100.0), budget.maximumMs);
        EXPECT_LE(scaledOptimumMs(budget, 0.5), budget.optimumMs);
    }
}

// A fixed move time, or limits with a budget and no clock (the limited
// strength's), keep the budget as it is: no scaling.
TEST(StrongTimeBudget, WithoutAClockTheBudgetAndHardLimitAsGiven) {
    TimeControl fixed;
    fixed.setMoveTime(1000);
    const TimeBudget byMoveTime = timeBudget(fixed.limits());
    EXPECT_FALSE(byMoveTime.fromClock);
    EXPECT_EQ(byMoveTime.maximumMs, fixed.hardLimitMs());

    SearchLimits bare;
    bare.budgetMs = 300;
    bare.hardLimitMs = 2000;
    const TimeBudget given = timeBudget(bare);
    EXPECT_FALSE(given.fromClock);
    EXPECT_EQ(given.optimumMs, 240);
    EXPECT_EQ(given.maximumMs, 900);
    bare.hardLimitMs = 500;
    EXPECT_EQ(timeBudget(bare).maximumMs, 500);
}

TEST(StrongTimeBudget, MoreTimeWhenTheMoveChangesTheScoreFallsOrOtherMovesTakeTheNodes) {
    const IterationTrend settled{8, 0, 0.95};
    const double base = optimumScale(settled);
    EXPECT_LT(base, 1.0);

    IterationTrend changed = settled;
    changed.stableDepths = 0;
    IterationTrend falling = settled;
    falling.scoreDrop = 40;
    IterationTrend spread = settled;
    spread.bestMoveNodeShare = 0.3;
    for (const IterationTrend& more : {changed, falling, spread}) EXPECT_GT(optimumScale(more), base * 1.3);

    // Each grows step by step and levels off.
    for (int stable = 1; stable <= 8; ++stable) {
        EXPECT_LE(optimumScale({stable, 0, 0.95}), optimumScale({stable - 1, 0, 0.95}));
    }
    EXPECT_EQ(optimumScale({30, 0, 0.95}), base);
    EXPECT_GT(optimumScale({8, 20, 0.95}), base);
    EXPECT_LT(optimumScale({8, -20, 0.95}), base);
    EXPECT_EQ(optimumScale({8, 5000, 0.95}), optimumScale({8, 80, 0.95}));
    EXPECT_EQ(optimumScale({8, -5000, 0.95}), optimumScale({8, -30, 0.95}));

    // However settled the search, it plans for more than half the optimum.
    EXPECT_GT(optimumScale({30, -5000, 1.0}), 0.5);
}

}  // namespace
}  // namespace kestrova::strong
