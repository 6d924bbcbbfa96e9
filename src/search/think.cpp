#include <algorithm>

#include "search/search.h"

namespace kestrova {

void Search::resetForSearch(Board& position) {
    board = &position;
    position.searchPly = 0;
    nodeCount = 0;
    abortTime = NO_ABORT;
    aborted = false;
    for (auto& row : pvTable) {
        for (Move& move : row) move = NO_MOVE;
    }
    for (auto& row : historyTable) {
        for (int& score : row) score = 0;
    }
}

SearchResult Search::run(Board& position, const SearchLimits& limits, SearchReporter* reporter) {
    return limits.depth >= 1 ? searchToDepth(position, limits.depth, reporter) : think(position, limits, reporter);
}

SearchResult Search::think(Board& position, const SearchLimits& limits, SearchReporter* reporter) {
    // Step 1. The budget fixes the deadline before the first iteration; the
    // hard limit holds for every iteration, the first included.
    const std::int64_t start = clock();
    const std::int64_t deadline = start + limits.budgetMs;

    resetForSearch(position);
    if (limits.hardLimitMs != SearchLimits::NO_LIMIT) abortTime = start + limits.hardLimitMs;

    SearchResult result;

    // Step 2. Depth 1 always starts and its score is never tested.
    iterationDepth = 1;
    followPv = true;
    std::int64_t t0 = clock();
    int score = alphaBeta(iterationDepth, INFINITY_SCORE, -INFINITY_SCORE);
    std::int64_t t1 = clock();
    recordDepthTime(wrapToInt32(t1 - t0), iterationDepth);
    if (aborted) {
        // Cut short by the hard limit: the best root move found so far.
        result.bestMove = pvTable[0][0].isNone() ? firstLegalRootMove(position) : pvTable[0][0];
    } else {
        report(reporter, iterationDepth, score, start);
        keepIteration(result, score);
        ++iterationDepth;

        // Step 3. Deepen while the prediction for the next depth fits before
        // the deadline. An iteration cut short by the hard limit is not
        // posted: the move is the last complete iteration's.
        for (;;) {
            if (deadline - clock() <= timeEstimate[iterationDepth]) break;
            followPv = true;
            t0 = clock();
            score = alphaBeta(iterationDepth, INFINITY_SCORE, -INFINITY_SCORE);
            t1 = clock();
            // An abandoned depth counts as measured at least this long.
            recordDepthTime(wrapToInt32(t1 - t0), iterationDepth);
            if (aborted) break;
            report(reporter, iterationDepth, score, start);
            keepIteration(result, score);
            ++iterationDepth;
            if (score > MATE_THRESHOLD || score < -MATE_THRESHOLD || iterationDepth > MAX_ITERATION_DEPTH) break;
        }
    }
    abortTime = NO_ABORT;
    pvTable[0][0] = result.bestMove;
    result.nodes = nodeCount;
    result.elapsedMs = clock() - start;
    return result;
}

SearchResult Search::searchToDepth(Board& position, int maxDepth, SearchReporter* reporter) {
    startTime = clock();
    resetForSearch(position);

    // Exactly depths 1 .. maxDepth: no clock limit, no stop on mate scores.
    SearchResult result;
    iterationDepth = 1;
    do {
        followPv = true;
        const int score = alphaBeta(iterationDepth, INFINITY_SCORE, -INFINITY_SCORE);
        report(reporter, iterationDepth, score, startTime);
        keepIteration(result, score);
        ++iterationDepth;
    } while (iterationDepth <= maxDepth);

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
