#pragma once

#include <atomic>
#include <cstdint>

#include "board/move.h"

namespace kestrova {

// What another thread may tell a search while it runs. The search polls
// these with the clock, every ABORT_CHECK_NODES nodes.
struct SearchSignals {
    static constexpr std::int64_t NOT_YET = -1;

    // Ends the search: the move is chosen as for an iteration cut short.
    std::atomic<bool> stop{false};
    // The clock reading at which a ponder search became a timed one.
    std::atomic<std::int64_t> ponderHitMs{NOT_YET};
};

// How far one search may go. A depth of 1 or more searches exactly depths 1 to
// depth; with a hard limit it also ends there, as the timed search does.
// Otherwise the search is timed: a next depth starts only while its predicted
// duration fits before start + budgetMs, and no iteration, the first
// included, runs past start + hardLimitMs.
struct SearchLimits {
    static constexpr std::int64_t NO_LIMIT = INT64_MAX;

    int depth = 0;
    std::int64_t budgetMs = 0;
    std::int64_t hardLimitMs = NO_LIMIT;
    // Above 0: the search ends after this many nodes, on either path.
    std::int64_t nodes = 0;
    // No clock at all: iterations go on until a signal or the node limit ends
    // them, or the deepest depth or a mate score is reached.
    bool infinite = false;
    // A fixed time for the move: every next depth starts while start +
    // budgetMs is still ahead, whatever its prediction, and the hard limit
    // cuts the last one short.
    bool fixedMoveTime = false;
    // As infinite until the ponderhit signal; from then on the budget and
    // the hard limit hold, counted from the start of the search, so that the
    // time spent pondering on the move played counts.
    bool ponder = false;
    // When an iteration is cut short after a root move has scored better
    // than the last complete iteration's move, that root move is taken.
    bool keepUnfinishedBest = false;
    // Read, never written, by the search; none: nothing to poll.
    const SearchSignals* signals = nullptr;
    // Publish the progress at every poll, for a front end that asks for it.
    bool trackProgress = false;

    // The clock the budget and the hard limit were taken from, for a search
    // that plans its own time within them (the strong search); the classic
    // search ignores it. A time left of 0: no clock was given.
    struct Clock {
        // Less the move overhead, if any.
        std::int64_t timeLeftMs = 0;
        std::int64_t incrementMs = 0;
        // The moves to the next control, this one included; 0: the time
        // left covers the rest of the game.
        int movesToGo = 0;
    };
    Clock clock = {};

    // Used by the strong search only; the classic search ignores them.
    // Above 0: look for a mate in this many moves and stop when one is found.
    int mate = 0;
    // Lines to search and report at every depth (best first).
    int multiPv = 1;
    // Evaluate with the classic terms rather than the network, as the
    // strong search did before it had one (the first network's data).
    bool classicEvaluation = false;
    // When searchMoveCount is above 0, only these root moves are searched
    // (matched by from, to and promotion).
    static constexpr int MAX_SEARCH_MOVES = 256;
    int searchMoveCount = 0;
    Move searchMoves[MAX_SEARCH_MOVES] = {};
};

// How far a search under way has come, readable from another thread while
// it runs (XBoard's "." in analysis).
struct SearchProgress {
    std::atomic<std::int64_t> nodes{0};
    std::atomic<int> depth{0};
    // Root moves (legal ones) still to search in this iteration, and in all.
    std::atomic<int> movesLeft{0};
    std::atomic<int> totalMoves{0};
    // The root move being searched: from | to << 6 | promote << 12, or -1.
    std::atomic<int> currentMove{-1};
};

// One finished iteration, as a protocol prints it.
struct IterationInfo {
    int depth = 0;
    // From the side to move's point of view; mate scores are +-(10000 - plies).
    int score = 0;
    std::int64_t elapsedMs = 0;
    std::int64_t nodes = 0;
    const Move* pv = nullptr;
    int pvLength = 0;

    // Filled by the strong search only; the classic search leaves them so,
    // and the protocols print them only when set.
    // The deepest ply reached, 0 when not known.
    int selDepth = 0;
    // The line's rank among several (1 = best), 0 with a single line.
    int multiPv = 0;
    // Hash use in permille, -1 when not known.
    int hashFull = -1;
    // The score is only a bound: +1 lower bound, -1 upper bound, 0 exact.
    int bound = 0;
};

// Receives every finished iteration of a search while it runs.
class SearchReporter {
   public:
    virtual ~SearchReporter() = default;
    virtual void iterationFinished(const IterationInfo& info) = 0;
};

// What a search (or the book) chose.
struct SearchResult {
    // None when the root has no legal move.
    Move bestMove;
    // The reply the principal variation expects, or none.
    Move ponderMove;
    int score = 0;
    // The last complete iteration; 0 for a book move.
    int depth = 0;
    std::int64_t nodes = 0;
    std::int64_t elapsedMs = 0;
    bool fromBook = false;
    // Cut short by a stop, the clock's hard limit or the node limit rather
    // than ended by itself.
    bool aborted = false;
};

}  // namespace kestrova
