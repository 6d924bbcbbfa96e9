#include "engine/time_control.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/time_control_fixture.h"

namespace kestrova {
namespace {

using testing::level;

TEST(TimeControl, BudgetIsTheShareOfTheClockCappedAtHalfOfIt) {
    struct Case {
        TimeControl clock;
        int budget;
        int hardLimit;
    };
    const Case cases[] = {
        {level(40, 300000, 0), 7317, 36585},            // forty moves to go and one
        {level(40, 300000, 0, 39), 150000, 150000},     // the last move of the control: half
        {level(0, 120000, 12000), 15600, 40000},        // increment and a thirtieth of the rest
        {level(0, 0, 0), 0, 0},                         // no clock at all
        {level(10, 5000, 0, 11), 2500, 2500},           // moves to go kept at 1, then capped
        {level(10, 5000, 0, 15), 2500, 2500},
        {level(1, 3000, 0, 1), 1500, 1500},             // one move per control: the whole clock
        {level(0, 800, 2000), 400, 400},                // an increment beyond the time left
        {level(0, -2000000000, 2000000000), -1000000000, -1000000000},  // wraps, stays capped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.clock.movesPerControl << " " << c.clock.timeLeftMs << " "
                                          << c.clock.incrementMs << " " << c.clock.movesInControl);
        EXPECT_EQ(c.clock.budgetMs(), c.budget);
        EXPECT_EQ(c.clock.hardLimitMs(), c.hardLimit);
        EXPECT_LE(c.clock.hardLimitMs(), std::max(c.clock.timeLeftMs / 2, c.budget));
    }
}

TEST(TimeControl, FixedMoveTimeLeavesAMarginAndEndsWithTheNextClock) {
    TimeControl clock;
    clock.setMoveTime(5000);
    EXPECT_EQ(clock.budgetMs(), 4730);
    EXPECT_EQ(clock.hardLimitMs(), 4730);
    clock.setMoveTime(1000);
    EXPECT_EQ(clock.budgetMs(), 930);  // at least 50 ms held back, and 20 for the answer
    EXPECT_TRUE(clock.limits().fixedMoveTime);
    clock.setMoveTime(100);
    EXPECT_EQ(clock.budgetMs(), 30);
    clock.movesInControl = 17;  // nothing is carried from move to move
    EXPECT_EQ(clock.budgetMs(), 30);

    // The clock read back as the move time, as front ends send it before
    // every move of this mode, keeps it; any other clock ends it.
    clock.setTimeLeft(100);
    EXPECT_EQ(clock.moveTimeMs, 100);
    EXPECT_EQ(clock.budgetMs(), 30);
    clock.setTimeLeft(3000);
    EXPECT_EQ(clock.moveTimeMs, 0);
    EXPECT_EQ(clock.budgetMs(), 100);
    EXPECT_FALSE(clock.limits().fixedMoveTime);
    clock.setMoveTime(1000);
    clock.movesInControl = 0;
    clock.setLevel(40, 300000, 0);
    EXPECT_EQ(clock.budgetMs(), 300000 / 41);
}

TEST(TimeControl, MovesAreCountedInTheControlAndANewGameStartsAgain) {
    TimeControl clock = level(3, 60000, 0);
    const int expected[] = {1, 2, 1, 2, 1};
    for (int count : expected) {
        clock.countMove();
        EXPECT_EQ(clock.movesInControl, count);
    }
    clock.newGame();
    EXPECT_EQ(clock.movesInControl, 0);

    // Only a clock that was set guards the first iteration.
    EXPECT_EQ(TimeControl{}.limits().hardLimitMs, SearchLimits::NO_LIMIT);
    EXPECT_EQ(clock.limits().hardLimitMs, clock.hardLimitMs());
    EXPECT_EQ(clock.limits().budgetMs, clock.budgetMs());
    EXPECT_EQ(clock.limits().depth, 0);
}

// The clock as a search that plans its own time reads it: the moves to the
// end of the control, none under a fixed move time or an empty clock.
TEST(TimeControl, ReadingGivesTheTimeLeftIncrementAndMovesToGo) {
    struct Case {
        TimeControl clock;
        std::int64_t timeLeft, increment;
        int movesToGo;
    };
    TimeControl fixed;
    fixed.setMoveTime(2000);
    const Case cases[] = {
        {level(0, 10000, 100), 10000, 100, 0},
        {level(40, 300000, 0), 300000, 0, 41},
        {level(40, 300000, 0, 39), 300000, 0, 2},
        {level(10, 5000, 0, 15), 5000, 0, 1},  // moves per control lowered below the moves played
        {level(0, 5000, -20), 5000, 0, 0},
        {level(0, -300, 100), 0, 0, 0},  // a clock run out reads as none
        {fixed, 0, 0, 0},
        {TimeControl{}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.clock.movesPerControl << " " << c.clock.timeLeftMs << " "
                                          << c.clock.incrementMs << " " << c.clock.movesInControl);
        const SearchLimits::Clock reading = c.clock.limits().clock;
        EXPECT_EQ(reading.timeLeftMs, c.timeLeft);
        EXPECT_EQ(reading.incrementMs, c.increment);
        EXPECT_EQ(reading.movesToGo, c.movesToGo);
    }
}

}  // namespace
}  // namespace kestrova
