#pragma once

#include <cstdint>

#include "search/search_result.h"

namespace kestrova {

// The engine's clock as the front end sets it, and what one move may spend.
// A plain value: the protocol sets the fields, the game counts its moves.
struct TimeControl {
    // Moves per control (0 or less: the base covers the whole game).
    int movesPerControl = 0;
    int incrementMs = 0;
    int timeLeftMs = 0;
    // The engine's own moves counted in the current control.
    int movesInControl = 0;
    // Above 0: a fixed time for every move, nothing carried over.
    int moveTimeMs = 0;

    // Sets a conventional or incremental clock; a fixed move time ends.
    void setLevel(int movesPerControl, int baseMs, int incrementMs);
    // Sets a fixed time for every move.
    void setMoveTime(int moveTimeMs);
    // The clock as the front end reads it. A fixed move time ends, unless
    // the reading is the move time itself (which front ends send before
    // every move in that mode).
    void setTimeLeft(int timeLeftMs);

    // The engine has played a move: counts it in the control, which starts
    // again at 1 when it is full.
    void countMove();
    // A new game starts a new control.
    void newGame() { movesInControl = 0; }

    // Whether anything has been said about the clock at all.
    bool isSet() const;
    // The time the move may plan for: the share of the clock, never more than
    // half of what is left.
    int budgetMs() const;
    // The time no iteration may run past.
    int hardLimitMs() const;
    // The engine's moves to the end of the control, 1 or more; 0 without
    // moves per control.
    int movesToGo() const;
    // The clock as a search that plans its own time reads it; none (all 0)
    // under a fixed move time or before the clock is set.
    SearchLimits::Clock reading() const;
    // The limits of a timed search with this clock.
    SearchLimits limits() const;
};

// Held back from a fixed move time for reading, answering and the pipe: a
// twentieth of it and never less than 50 ms, and 20 ms more for ending the
// iteration under way and writing the move, so that the move arrives at least
// 50 ms before the time is up.
int moveTimeMarginMs(int moveTimeMs);

}  // namespace kestrova
