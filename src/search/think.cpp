#include <algorithm>

#include "search/poll_hook.h"
#include "search/search.h"

namespace kestrova {

void Search::resetForSearch(Board& position) {
    board = &position;
    position.searchPly = 0;
    nodeCount = 0;
    abortTime = NO_ABORT;
    aborted = false;
    nodeLimit = NO_ABORT;
    nextPollNode = ABORT_CHECK_NODES;
    signals = nullptr;
    pondering = false;
    trackProgress = false;
    for (auto& row : pvTable) {
        for (Move& move : row) move = NO_MOVE;
    }
    for (auto& row : historyTable) {
        for (int& score : row) score = 0;
    }
}

SearchResult Search::run(Board& position, const SearchLimits& limits, SearchReporter* reporter) {
    return limits.depth >= 1 ? searchToDepth(position, limits, reporter) : think(position, limits, reporter);
}

void Search::applyLimits(const SearchLimits& limits) {
    signals = limits.signals;
    trackProgress = limits.trackProgress;
    if (trackProgress) {
        rootUndoCount = board->undoCount;
        markLegalRootMoves(*board);
        progress.nodes = 0;
        progress.depth = 0;
        progress.currentMove = -1;
    }
    if (limits.nodes > 0) {
        nodeLimit = limits.nodes;
        nextPollNode = std::min(nextPollNode, nodeLimit);
    }
}

void Search::startClock(std::int64_t from) {
    deadline = from + budgetMs;
    if (hardLimitMs != SearchLimits::NO_LIMIT) abortTime = from + hardLimitMs;
}

// The poll between two runs of ABORT_CHECK_NODES nodes. A stop signal or the
// node limit ends the search; a ponderhit starts its clock, counted from the
// start of the search: the time spent pondering on the move played counts.
void Search::pollLimits() {
    nextPollNode = std::min(nodeCount + ABORT_CHECK_NODES, nodeLimit);
    runSearchPollHook();
    if (nodeCount >= nodeLimit) aborted = true;
    if (signals != nullptr) {
        if (signals->stop.load(std::memory_order_relaxed)) aborted = true;
        if (pondering) {
            const std::int64_t hit = signals->ponderHitMs.load(std::memory_order_relaxed);
            if (hit != SearchSignals::NOT_YET) {
                pondering = false;
                startClock(startTime);
            }
        }
    }
    if (abortTime != NO_ABORT && clock() >= abortTime) aborted = true;
    if (trackProgress) publishProgress();
}

// Making and taking back restores the squares but puts a captured man at the
// end of its list and clears both castled flags: those are put back, so that
// the search that follows sees the very same Board.
void Search::markLegalRootMoves(Board& position) {
    const PieceList lists = position.pieceLists;
    const bool whiteCastled = position.whiteCastled;
    const bool blackCastled = position.blackCastled;
    const int ply = position.searchPly;
    for (std::uint64_t& targets : rootLegal) targets = 0;
    for (int i = position.firstMove[ply]; i < position.firstMove[ply + 1]; ++i) {
        const Move move = position.moveStack[i];
        if (!position.makeMove(move)) continue;
        position.takeBack();
        rootLegal[move.from] |= std::uint64_t{1} << move.to;
    }
    position.pieceLists = lists;
    position.whiteCastled = whiteCastled;
    position.blackCastled = blackCastled;
}

// The root list holds the moves already searched in this iteration before
// the one under way and the rest after it.
void Search::publishProgress() {
    const Board& b = *board;
    auto legal = [&](const Move& move) { return (rootLegal[move.from] >> move.to) & 1; };
    int total = 0;
    int left = 0;
    int current = -1;
    const bool inTree = b.undoCount > rootUndoCount;
    const Move underWay = inTree ? b.undoStack[rootUndoCount].move : NO_MOVE;
    for (int i = b.firstMove[0]; i < b.firstMove[1]; ++i) {
        const Move& move = b.moveStack[i];
        if (!legal(move)) continue;
        ++total;
        if (current >= 0) ++left;
        if (inTree && current < 0 && move.from == underWay.from && move.to == underWay.to &&
            move.promote == underWay.promote) {
            current = move.from | move.to << 6 | move.promote << 12;
        }
    }
    progress.nodes.store(nodeCount, std::memory_order_relaxed);
    progress.depth.store(iterationDepth, std::memory_order_relaxed);
    progress.totalMoves.store(total, std::memory_order_relaxed);
    progress.movesLeft.store(current >= 0 ? left : total, std::memory_order_relaxed);
    progress.currentMove.store(current, std::memory_order_relaxed);
}

SearchResult Search::think(Board& position, const SearchLimits& limits, SearchReporter* reporter) {
    // Step 1. The budget fixes the deadline before the first iteration; the
    // hard limit holds for every iteration, the first included. An infinite
    // search has neither; a ponder search gets them at its ponderhit.
    const std::int64_t start = clock();
    startTime = start;

    resetForSearch(position);
    applyLimits(limits);
    budgetMs = limits.budgetMs;
    hardLimitMs = limits.hardLimitMs;
    deadline = NO_ABORT;
    if (limits.ponder) {
        pondering = true;
    } else if (!limits.infinite) {
        startClock(start);
    }

    SearchResult result;

    // Step 2. Depth 1 always starts and its score is never tested.
    iterationDepth = 1;
    followPv = true;
    std::int64_t t0 = clock();
    int score = alphaBeta(iterationDepth, INFINITY_SCORE, -INFINITY_SCORE);
    std::int64_t t1 = clock();
    recordDepthTime(wrapToInt32(t1 - t0), iterationDepth);
    if (aborted) {
        takeInterruptedIteration(position, result, limits.keepUnfinishedBest, reporter, start);
    } else {
        report(reporter, iterationDepth, score, start);
        keepIteration(result, score);
        ++iterationDepth;

        // Step 3. Deepen while the prediction for the next depth fits before
        // the deadline. An iteration cut short by the hard limit is not
        // posted: the move is the last complete iteration's.
        for (;;) {
            if (pondering) pollLimits();
            if (aborted) break;
            const std::int64_t ahead = deadline - clock();
            if (limits.fixedMoveTime ? ahead <= 0 : ahead <= timeEstimate[iterationDepth]) break;
            followPv = true;
            t0 = clock();
            score = alphaBeta(iterationDepth, INFINITY_SCORE, -INFINITY_SCORE);
            t1 = clock();
            // An abandoned depth counts as measured at least this long.
            recordDepthTime(wrapToInt32(t1 - t0), iterationDepth);
            if (aborted) {
                takeInterruptedIteration(position, result, limits.keepUnfinishedBest, reporter, start);
                break;
            }
            report(reporter, iterationDepth, score, start);
            keepIteration(result, score);
            ++iterationDepth;
            if (score > MATE_THRESHOLD || score < -MATE_THRESHOLD || iterationDepth > MAX_ITERATION_DEPTH) break;
        }
    }
    abortTime = NO_ABORT;
    signals = nullptr;
    pondering = false;
    trackProgress = false;
    pvTable[0][0] = result.bestMove;
    result.nodes = nodeCount;
    result.elapsedMs = clock() - start;
    return result;
}

SearchResult Search::searchToDepth(Board& position, const SearchLimits& limits, SearchReporter* reporter) {
    startTime = clock();
    resetForSearch(position);
    applyLimits(limits);
    // The front end's clock, when it gave one, guards the depth as it guards
    // the timed search; a ponder search starts it at the ponderhit.
    budgetMs = limits.budgetMs;
    hardLimitMs = limits.hardLimitMs;
    deadline = NO_ABORT;
    if (limits.ponder) {
        pondering = true;
    } else if (hardLimitMs != SearchLimits::NO_LIMIT) {
        startClock(startTime);
    }

    // Exactly depths 1 .. limits.depth: no stop on mate scores; only a stop
    // signal, the node limit or the clock's hard limit cut it short.
    SearchResult result;
    iterationDepth = 1;
    do {
        followPv = true;
        const int score = alphaBeta(iterationDepth, INFINITY_SCORE, -INFINITY_SCORE);
        if (aborted) {
            takeInterruptedIteration(position, result, limits.keepUnfinishedBest, reporter, startTime);
            break;
        }
        report(reporter, iterationDepth, score, startTime);
        keepIteration(result, score);
        ++iterationDepth;
        // On a clock no new depth starts once the move's budget is spent, so
        // that a depth out of reach does not take every move to the hard limit.
        if (deadline != NO_ABORT && clock() >= deadline) break;
    } while (iterationDepth <= limits.depth);

    abortTime = NO_ABORT;
    signals = nullptr;
    pondering = false;
    trackProgress = false;
    pvTable[0][0] = result.bestMove;
    result.nodes = nodeCount;
    result.elapsedMs = clock() - startTime;
    return result;
}

void Search::keepIteration(SearchResult& result, int score) const {
    result.bestMove = pvTable[0][0];
    result.ponderMove = pvLength[0] > 1 ? pvTable[0][1] : NO_MOVE;
    result.score = score;
    result.depth = iterationDepth;
}

// Inside depth 1 there is no complete iteration: the best root move found so
// far, else the first legal one. Later the last complete iteration's move
// stands, unless the caller takes a root move of the iteration under way
// that has already scored better than it (the root's line changes only when
// a move beats the one searched first, which is that move). A caller that
// takes the unfinished iteration's move has its line reported first, so that
// the last line reported always begins with the move played.
void Search::takeInterruptedIteration(Board& position, SearchResult& result, bool keepUnfinishedBest,
                                      SearchReporter* reporter, std::int64_t start) {
    const Move& underWay = pvTable[0][0];
    bool unfinishedTaken = false;
    if (result.depth == 0) {
        result.bestMove = underWay.isNone() ? firstLegalRootMove(position) : underWay;
        unfinishedTaken = !underWay.isNone();
        // The reply of the line reported for it, if any.
        if (unfinishedTaken && keepUnfinishedBest) result.ponderMove = pvLength[0] > 1 ? pvTable[0][1] : NO_MOVE;
    } else if (keepUnfinishedBest && !underWay.isNone() &&
               (underWay.from != result.bestMove.from || underWay.to != result.bestMove.to ||
                underWay.promote != result.bestMove.promote)) {
        result.bestMove = underWay;
        result.ponderMove = pvLength[0] > 1 ? pvTable[0][1] : NO_MOVE;
        unfinishedTaken = true;
    }
    if (keepUnfinishedBest && unfinishedTaken) report(reporter, iterationDepth, rootScore, start);
}

void Search::report(SearchReporter* reporter, int depth, int score, std::int64_t start) const {
    if (reporter == nullptr) return;
    IterationInfo info;
    info.depth = depth;
    info.score = score;
    info.elapsedMs = clock() - start;
    info.nodes = nodeCount;
    info.pv = pvTable[0];
    info.pvLength = pvLength[0];
    reporter->iterationFinished(info);
}

Move Search::firstLegalRootMove(Board& position) {
    position.searchPly = 0;
    for (int i = position.firstMove[0]; i < position.firstMove[1]; ++i) {
        const Move move = position.moveStack[i];
        if (position.makeMove(move)) {
            position.takeBack();
            return move;
        }
    }
    return NO_MOVE;
}

// Keeps the last three durations of each depth; an unmeasured depth is
// predicted at six times the depth below it, and a measured one shrinks by a
// tenth each time the depth below it is measured again, so that it is tried
// again eventually.
void Search::recordDepthTime(int elapsed, int depth) {
    if (depth < 0 || depth > MAX_SEARCH_PLY - 1) return;
    if (!depthTimed[depth]) {
        for (int& sample : depthTimes[depth]) sample = elapsed;
        timeEstimate[depth] = elapsed;
        depthTimeSlot[depth] = 1;
        depthTimed[depth] = true;
    } else {
        depthTimes[depth][depthTimeSlot[depth]] = elapsed;
        if (++depthTimeSlot[depth] == 3) depthTimeSlot[depth] = 0;
        const std::int64_t sum = static_cast<std::int64_t>(depthTimes[depth][0]) + depthTimes[depth][1] +
                                 depthTimes[depth][2];
        timeEstimate[depth] = static_cast<int>(sum / 3);
        timeEstimate[depth + 1] -= timeEstimate[depth + 1] / 10;
    }
    if (!depthTimed[depth + 1])
        timeEstimate[depth + 1] = wrapToInt32(static_cast<std::int64_t>(timeEstimate[depth]) * 6);
}

}  // namespace kestrova
