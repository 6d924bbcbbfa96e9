#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "search/search_result.h"

namespace kestrova {

constexpr int INFINITY_SCORE = 10000;
constexpr int MATE_THRESHOLD = 9000;
constexpr int MAX_ITERATION_DEPTH = 31;
constexpr int MAX_SEARCH_PLY = 63;
// A node whose undo stack could not hold the deepest line below it (one
// record per ply up to MAX_SEARCH_PLY) returns its static evaluation. The
// limit sits at the top of the stack, so any game the stack holds is searched.
constexpr int MAX_UNDO = MAX_GAME_PLIES - MAX_PLIES;
constexpr int PV_MOVE_BONUS = 1000000;
constexpr std::int64_t NO_ABORT = INT64_MAX;
constexpr std::int64_t ABORT_CHECK_NODES = 1024;

static_assert(MAX_UNDO + MAX_SEARCH_PLY < UNDO_STACK_SIZE, "a search line must fit on the undo stack");

// The one search object: principal-variation table, node count, history
// table and the per-depth time predictions of the timed path. The history
// lives for one search; the predictions for one game (clearDepthTimed).
struct Search {
    Move pvTable[64][64];
    std::int64_t nodeCount = 0;
    std::int64_t startTime = 0;
    int pvLength[64] = {};
    HistoryTable historyTable = {};
    int depthTimes[64][3] = {};
    int depthTimeSlot[64] = {};
    int timeEstimate[64] = {};
    bool depthTimed[64] = {};
    Board* board = nullptr;
    int iterationDepth = 0;
    bool followPv = false;
    // The score of the root's line as it last changed, finished or not.
    int rootScore = 0;

    // Guard against losing on time: an iteration of the timed path that runs
    // on until abortTime is abandoned. The tree polls its limits every
    // ABORT_CHECK_NODES nodes (and at the node limit): the stop signal, the
    // node limit, a ponderhit, and the clock only when abortTime is set.
    std::int64_t abortTime = NO_ABORT;
    bool aborted = false;
    std::int64_t nodeLimit = NO_ABORT;
    std::int64_t nextPollNode = ABORT_CHECK_NODES;
    const SearchSignals* signals = nullptr;
    // A ponder search waiting for its ponderhit; then its clock holds, from
    // the search's start.
    bool pondering = false;
    std::int64_t deadline = NO_ABORT;
    std::int64_t budgetMs = 0;
    std::int64_t hardLimitMs = SearchLimits::NO_LIMIT;
    // Published at every poll while trackProgress is on.
    SearchProgress progress;
    bool trackProgress = false;
    int rootUndoCount = 0;
    // Per from square, the to squares of the legal root moves.
    std::uint64_t rootLegal[64] = {};

    // The clock, in milliseconds (replaceable in tests).
    std::int64_t (*clock)() = nullptr;

    Search();

    // Searches the Board's position within the limits and reports every
    // finished iteration to the reporter, if there is one. The Board is left
    // at the root as it was given.
    SearchResult run(Board& board, const SearchLimits& limits, SearchReporter* reporter);

    void recordDepthTime(int elapsed, int depth);
    // Forgets the measured depths: the next game predicts afresh.
    void clearDepthTimed();

    int alphaBeta(int depth, int upper, int lower);
    int quiesce(int upper, int lower);

    // Steps shared by both searches.
    void boostPvMove();
    void pickNextMove(int i);
    void updatePv(const Move& move);

    // Clears the state of one search: ply, nodes, principal variation, history.
    void resetForSearch(Board& board);
    // Counts a node and, every ABORT_CHECK_NODES nodes, polls the limits.
    void countNode();
    void pollLimits();

   private:
    // Iterative deepening under a time budget.
    SearchResult think(Board& board, const SearchLimits& limits, SearchReporter* reporter);
    // Exactly depths 1 .. limits.depth, no clock limit.
    SearchResult searchToDepth(Board& board, const SearchLimits& limits, SearchReporter* reporter);
    // The complete iteration just finished becomes the result.
    void keepIteration(SearchResult& result, int score) const;
    void report(SearchReporter* reporter, int depth, int score, std::int64_t elapsedMillis) const;
    // Takes over the node limit and the signals of the limits.
    void applyLimits(const SearchLimits& limits);
    // Deadline and hard limit counted from the given clock reading.
    void startClock(std::int64_t from);
    // The move of a search whose iteration was cut short (result holds the
    // last complete iteration's, if any).
    void takeInterruptedIteration(Board& board, SearchResult& result, bool keepUnfinishedBest,
                                  SearchReporter* reporter, std::int64_t start);
    // The legal root moves into rootLegal, the Board left exactly as it was.
    void markLegalRootMoves(Board& board);
    void publishProgress();
    // The root's first move that makeMove accepts, or none.
    Move firstLegalRootMove(Board& board);
};

}  // namespace kestrova
