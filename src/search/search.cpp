#include "search/search.h"

#include <utility>

#include "search/clock.h"
#include "search/move_picker.h"

namespace kestrova {

Search::Search() : clock(&wallClockMillis) {
    // The member initialisers zero every table; a default Move is "none".
    clearDepthTimed();
}

void Search::clearDepthTimed() {
    for (bool& timed : depthTimed) timed = false;
}

// Fail-hard negamax over all moves, extended by one ply when in check.
int Search::alphaBeta(int depth, int upper, int lower) {
    Board& b = *board;
    const int ply = b.searchPly;

    // Step 1. A side in check is never left to the captures-only search.
    const bool inCheck = b.sideToMoveInCheck();
    if (inCheck) ++depth;

    // Step 2. The horizon: the quiescence node counts itself.
    if (depth <= 0) return quiesce(upper, lower);

    countNode();
    pvLength[ply] = ply;
    if (aborted) return 0;

    // Step 3. Draws by repetition and the table limits, never at the root.
    if (ply > 0) {
        if (b.halfmoveClock > 3 && b.repetitionCount() > 0) return 0;
        if (ply >= MAX_SEARCH_PLY) return b.evaluate();
    }
    if (b.undoCount >= MAX_UNDO) return b.evaluate();

    // Step 4. List the moves, previous principal variation first.
    b.generateMoves(historyTable);
    boostPvMove();

    // Step 5. Search the moves, best remaining ordering score first.
    bool foundLegal = false;
    for (int i = b.firstMove[ply]; i < b.firstMove[ply + 1]; ++i) {
        pickNextMove(i);
        const Move move = b.moveStack[i];
        if (!b.makeMoveWithoutKey(move)) continue;
        foundLegal = true;
        const int x = -alphaBeta(depth - 1, -lower, -upper);
        b.takeBackWithoutKey();
        if (aborted) return 0;
        if (x > lower) {
            int& history = historyTable[move.from][move.to];
            history = wrapToInt32(static_cast<std::int64_t>(history) + depth);
            if (x >= upper) return upper;
            lower = x;
            updatePv(move);
            if (ply == 0) rootScore = x;
        }
    }

    // Step 6. No legal move: mated (nearer the root is worse) or stalemate.
    if (!foundLegal) return inCheck ? -INFINITY_SCORE + b.searchPly : 0;

    // Step 7. The fifty-move rule is only looked at once the moves are searched.
    if (b.halfmoveClock >= 100) return 0;

    return lower;
}

// Fail-hard search of the capture generator's moves after a stand-pat score.
int Search::quiesce(int upper, int lower) {
    Board& b = *board;
    const int ply = b.searchPly;

    countNode();
    pvLength[ply] = ply;
    if (aborted) return 0;

    if (ply >= MAX_SEARCH_PLY || b.undoCount >= MAX_UNDO) return b.evaluate();

    // Standing pat: the side to move need not capture.
    const int standPat = b.evaluate();
    if (standPat >= upper) return upper;
    if (standPat > lower) lower = standPat;

    b.generateCaptures(historyTable);
    boostPvMove();

    for (int i = b.firstMove[ply]; i < b.firstMove[ply + 1]; ++i) {
        pickNextMove(i);
        const Move move = b.moveStack[i];
        if (!b.makeMoveWithoutKey(move)) continue;
        const int x = -quiesce(-lower, -upper);
        b.takeBackWithoutKey();
        if (aborted) return 0;
        if (x > lower) {
            if (x >= upper) return upper;
            lower = x;
            updatePv(move);
        }
    }
    return lower;
}

void Search::countNode() {
    ++nodeCount;
    if (nodeCount >= nextPollNode) pollLimits();
}

// While the search is still on the previous iteration's line, that line's move
// for this ply is tried first. The promotion piece is not compared.
void Search::boostPvMove() {
    if (!followPv) return;
    followPv = false;
    Board& b = *board;
    const int ply = b.searchPly;
    const Move& pvMove = pvTable[0][ply];
    if (pvMove.isNone()) return;
    for (int i = b.firstMove[ply]; i < b.firstMove[ply + 1]; ++i) {
        Move& move = b.moveStack[i];
        if (move.from == pvMove.from && move.to == pvMove.to) {
            move.score = wrapToInt32(static_cast<std::int64_t>(move.score) + PV_MOVE_BONUS);
            followPv = true;
            return;
        }
    }
}

// One selection step instead of a sort: a cut-off spares ordering the rest.
void Search::pickNextMove(int i) {
    Board& b = *board;
    Move* const moves = b.moveStack;
    const int end = b.firstMove[b.searchPly + 1];
    const int bestIndex = pickBest(moves, i, end);
    if (bestIndex != i) std::swap(moves[i], moves[bestIndex]);
}

// The line of this ply becomes the move followed by the child's own line.
void Search::updatePv(const Move& move) {
    const int ply = board->searchPly;
    pvTable[ply][ply] = move;
    for (int j = ply + 1; j < pvLength[ply + 1]; ++j) pvTable[ply][j] = pvTable[ply + 1][j];
    pvLength[ply] = pvLength[ply + 1];
}

}  // namespace kestrova
