#pragma once

#include <cstdint>
#include <iosfwd>

#include "board/board.h"
#include "board/move.h"

namespace kestrova {

class OpeningBook;

constexpr int INFINITY_SCORE = 10000;
constexpr int MATE_THRESHOLD = 9000;
constexpr int MAX_ITERATION_DEPTH = 31;
constexpr int MAX_SEARCH_PLY = 63;
constexpr int MAX_UNDO = 499;
constexpr int PV_MOVE_BONUS = 1000000;
constexpr std::int64_t NO_ABORT = INT64_MAX;
constexpr std::int64_t ABORT_CHECK_NODES = 1024;

// The one search object: principal-variation table, node count, history
// table and the per-depth time predictions of the timed path.
struct Search {
    Move pvTable[64][64];
    std::int64_t nodeCount = 0;
    std::int64_t startTime = 0;
    int pvLength[64] = {};
    int historyTable[64][64] = {};
    int depthTimes[64][3] = {};
    int depthTimeSlot[64] = {};
    int timeEstimate[64] = {};
    bool depthTimed[64] = {};
    Board* board = nullptr;
    int iterationDepth = 0;
    bool followPv = false;

    // Guard against losing on time: an iteration of the timed path that runs
    // on until abortTime is abandoned, and the move of the last complete
    // iteration is played. The tree looks at the clock only every
    // ABORT_CHECK_NODES nodes, and only when abortTime is set.
    std::int64_t abortTime = NO_ABORT;
    bool aborted = false;

    // Where thinking lines and book messages go, the book asked before a
    // timed search, and the clock (replaceable in tests).
    std::ostream* out = nullptr;
    OpeningBook* book = nullptr;
    std::int64_t (*clock)() = nullptr;

    explicit Search(std::ostream& output);

    // Timed path: book first, then iterative deepening under the move's time
    // budget. The chosen move is left in pvTable[0][0].
    void think(bool post, int movesInControl, int increment, int movesPerControl, int timeLeft,
               Board& board, bool useBook);

    // Fixed-depth path: depths 1 .. maxDepth, no clock limit.
    void searchToDepth(Board& board, int maxDepth, bool post);

    Move bestMove() const { return pvTable[0][0]; }

    void recordDepthTime(int elapsed, int depth);
    void clearDepthTimed();

    int alphaBeta(int depth, int upper, int lower);
    int quiesce(int upper, int lower);

    // Steps shared by both searches.
    void boostPvMove();
    void pickNextMove(int i);
    void updatePv(const Move& move);

    // Clears the state of one search: ply, nodes, principal variation, history.
    void resetForSearch(Board& board);
    void printThinkingLine(int depth, int score, std::int64_t elapsedMillis);
    // Counts a node and, every ABORT_CHECK_NODES nodes, checks the clock.
    void countNode();
};

}  // namespace kestrova
