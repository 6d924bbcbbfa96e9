#include "engine/time_control.h"

#include <algorithm>

#include "board/types.h"

namespace kestrova {

void TimeControl::setLevel(int moves, int baseMs, int increment) {
    movesPerControl = moves;
    timeLeftMs = baseMs;
    incrementMs = increment;
    moveTimeMs = 0;
}

void TimeControl::setMoveTime(int ms) {
    moveTimeMs = ms;
    timeLeftMs = ms;
}

void TimeControl::setTimeLeft(int ms) {
    // Under a fixed move time the front end still sends the clock before
    // every move, set back to the move time: that restates the mode. Any
    // other reading is a new clock and ends it.
    if (ms != moveTimeMs) moveTimeMs = 0;
    timeLeftMs = ms;
}

void TimeControl::countMove() {
    movesInControl = wrapToInt32(std::int64_t{movesInControl} + 1);
    if (movesPerControl > 0 && movesInControl >= movesPerControl) movesInControl = 1;
}

bool TimeControl::isSet() const {
    return moveTimeMs != 0 || timeLeftMs != 0 || movesPerControl != 0 || incrementMs != 0;
}

int moveTimeMarginMs(int moveTimeMs) { return std::max(moveTimeMs / 20, 50) + 20; }

// "level" may lower the moves per control below the moves already played,
// so the moves to go stay 1 or more.
int TimeControl::movesToGo() const {
    if (movesPerControl <= 0) return 0;
    const int moves = wrapToInt32(static_cast<std::int64_t>(movesPerControl) + 1 - movesInControl);
    return std::max(moves, 1);
}

SearchLimits::Clock TimeControl::reading() const {
    SearchLimits::Clock reading;
    if (moveTimeMs > 0 || timeLeftMs <= 0) return reading;
    reading.timeLeftMs = timeLeftMs;
    reading.incrementMs = std::max(incrementMs, 0);
    reading.movesToGo = movesToGo();
    return reading;
}

// The share of the clock in 32-bit arithmetic that wraps as the hardware
// does: the time left over the moves to go, or with an increment the
// increment and a thirtieth of the rest.
// No share is more than half the time left: one move must never take the
// whole clock, as the last move of a control or a large increment would.
int TimeControl::budgetMs() const {
    if (moveTimeMs > 0) return moveTimeMs - moveTimeMarginMs(moveTimeMs);
    int share;
    if (movesPerControl > 0) {
        share = timeLeftMs / movesToGo();
    } else {
        const int spare = wrapToInt32(static_cast<std::int64_t>(timeLeftMs) - incrementMs);
        share = wrapToInt32(static_cast<std::int64_t>(incrementMs) + spare / 30);
    }
    return std::min(share, timeLeftMs / 2);
}

// A few budgets, so that an iteration the predictions underestimated may
// still finish, but never more than a third of the clock, nor below the
// budget itself (which is at most half the clock). A fixed move time is the
// limit for every iteration.
int TimeControl::hardLimitMs() const {
    const int budget = budgetMs();
    if (moveTimeMs > 0) return budget;
    const std::int64_t severalBudgets = std::int64_t{budget} * 5;
    const std::int64_t thirdOfClock = timeLeftMs / 3;
    return static_cast<int>(std::max<std::int64_t>(budget, std::min(severalBudgets, thirdOfClock)));
}

SearchLimits TimeControl::limits() const {
    SearchLimits limits;
    limits.budgetMs = budgetMs();
    // Without any clock there is nothing to guard: depth 1 runs to its end.
    limits.hardLimitMs = isSet() ? hardLimitMs() : SearchLimits::NO_LIMIT;
    limits.fixedMoveTime = moveTimeMs > 0;
    limits.clock = reading();
    return limits;
}

}  // namespace kestrova
