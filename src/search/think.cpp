#include <algorithm>
#include <ostream>

#include "book/book.h"
#include "search/search.h"

namespace kestrova {

namespace {

// Time for one move in milliseconds, in 32-bit arithmetic that wraps as the
// hardware does. "level" may lower the moves per control below the moves
// already played, so the moves-to-go divisor is kept at 1 or more.
int moveBudget(int movesInControl, int increment, int movesPerControl, int timeLeft) {
    if (movesPerControl > 0) {
        int movesToGo = wrapToInt32(static_cast<std::int64_t>(movesPerControl) + 1 - movesInControl);
        if (movesToGo < 1) movesToGo = 1;
        return timeLeft / movesToGo;
    }
    const int spare = wrapToInt32(static_cast<std::int64_t>(timeLeft) - increment);
    return wrapToInt32(static_cast<std::int64_t>(increment) + spare / 30);
}

// The longest a timed move may take before its running iteration is
// abandoned: a few budgets, but never more than a third of the clock, or half
// of it on the last move of a control, whose budget is already that large.
// An iteration that overruns its prediction by this much would otherwise
// lose the game on time.
int abandonAfter(int budget, int timeLeft) {
    const std::int64_t severalBudgets = std::int64_t{budget} * 5;
    const std::int64_t thirdOfClock = timeLeft / 3;
    return static_cast<int>(std::max<std::int64_t>(budget, std::min(severalBudgets, thirdOfClock)));
}

}  // namespace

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

void Search::think(bool post, int movesInControl, int increment, int movesPerControl, int timeLeft,
                   Board& position, bool useBook) {
    // Step 1. A book move is played at once, without touching the search state.
    pvTable[0][0] = book != nullptr ? book->probe(position, useBook, *out) : NO_MOVE;
    if (!pvTable[0][0].isNone()) return;

    // Step 2. The budget fixes the deadline before the first iteration.
    const std::int64_t start = clock();
    const int budget = moveBudget(movesInControl, increment, movesPerControl, timeLeft);
    const std::int64_t deadline = start + budget;

    resetForSearch(position);

    // Step 3. Depth 1 always runs and its score is never tested.
    iterationDepth = 1;
    followPv = true;
    std::int64_t t0 = clock();
    int score = alphaBeta(iterationDepth, INFINITY_SCORE, -INFINITY_SCORE);
    std::int64_t t1 = clock();
    recordDepthTime(wrapToInt32(t1 - t0), iterationDepth);
    if (post) printThinkingLine(iterationDepth, score, clock() - start);
    ++iterationDepth;

    // Later iterations are abandoned if they would run far past the budget.
    abortTime = start + abandonAfter(budget, timeLeft);
    Move lastComplete = pvTable[0][0];

    // Step 4. Deepen while the prediction for the next depth fits before the
    // deadline; inside an iteration the clock is only watched for abandoning.
    for (;;) {
        if (deadline - clock() <= timeEstimate[iterationDepth]) break;
        followPv = true;
        t0 = clock();
        score = alphaBeta(iterationDepth, INFINITY_SCORE, -INFINITY_SCORE);
        t1 = clock();
        recordDepthTime(wrapToInt32(t1 - t0), iterationDepth);
        if (aborted) {
            // The time so far is recorded, as the least the depth takes; the
            // move is the last complete iteration's, and nothing is posted.
            pvTable[0][0] = lastComplete;
            break;
        }
        lastComplete = pvTable[0][0];
        if (post) printThinkingLine(iterationDepth, score, clock() - start);
        ++iterationDepth;
        if (score > MATE_THRESHOLD || score < -MATE_THRESHOLD || iterationDepth > MAX_ITERATION_DEPTH) break;
    }
    abortTime = NO_ABORT;
}

void Search::searchToDepth(Board& position, int maxDepth, bool post) {
    startTime = clock();
    resetForSearch(position);

    // Exactly depths 1 .. maxDepth: no clock limit, no stop on mate scores.
    iterationDepth = 1;
    do {
        followPv = true;
        const int score = alphaBeta(iterationDepth, INFINITY_SCORE, -INFINITY_SCORE);
        if (post) printThinkingLine(iterationDepth, score, clock() - startTime);
        ++iterationDepth;
    } while (iterationDepth <= maxDepth);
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

// "depth score centiseconds nodes" and the principal variation, one line.
void Search::printThinkingLine(int depth, int score, std::int64_t elapsedMillis) {
    std::ostream& o = *out;
    o << depth << ' ' << score << ' ' << elapsedMillis / 10 << ' ' << nodeCount;
    for (int i = 0; i < pvLength[0]; ++i) o << ' ' << pvTable[0][i].moveText();
    o << '\n';
    o.flush();
}

}  // namespace kestrova
