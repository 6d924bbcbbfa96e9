#include "search/strong/worker.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "board/move_probe.h"
#include "board/quiet_move.h"
#include "board/zobrist.h"
#include "search/strong/see.h"
#include "search/strong/strong_searcher.h"

namespace kestrova::strong {

namespace {

constexpr int NO_EVAL = -INFINITE_SCORE;
constexpr int HISTORY_LIMIT = 16384;
// Ordering bands; the hash move sits above them all.
constexpr int HASH_MOVE_SCORE = 1 << 30;
constexpr int GOOD_CAPTURE_SCORE = 1 << 28;
constexpr int KILLER_SCORE = 1 << 27;
constexpr int BAD_CAPTURE_SCORE = -(1 << 27);
constexpr int UNDER_PROMOTION_SCORE = -(1 << 29);
// Singular extensions: from this depth on, a hash move whose score every
// other move misses by SINGULAR_MARGIN * depth is searched a ply deeper.
constexpr int SINGULAR_DEPTH = 8;
constexpr int SINGULAR_MARGIN = 2;

bool isTactical(const Move& m) { return (m.flags & (MOVE_CAPTURE | MOVE_PROMOTION)) != 0; }

bool hasPieces(const Board& b, int side) {
    const auto& men = b.pieceBits[side];
    return (men[KNIGHT] | men[BISHOP] | men[ROOK] | men[QUEEN]) != 0;
}

// The gravity update: a score moves by the amount, the less the nearer it
// already is to the limit, so that it stays within ±HISTORY_LIMIT.
template <typename Score>
void addHistory(Score& h, int amount) {
    h = static_cast<Score>(h + amount - h * std::abs(amount) / HISTORY_LIMIT);
}

int historyBonus(int depth) { return std::min(depth * depth * 16, 1600); }

int victimValue(const Board& b, const Move& m) {
    if (m.flags & MOVE_EN_PASSANT) return seeValue[PAWN];
    return b.squarePiece[m.to] == EMPTY ? 0 : seeValue[b.squarePiece[m.to]];
}

// Copies what a search reads of a position; the tables built at start-up
// are the same in every Board.
void copyPosition(Board& to, const Board& from) {
    std::memcpy(to.squareColor, from.squareColor, sizeof to.squareColor);
    std::memcpy(to.squarePiece, from.squarePiece, sizeof to.squarePiece);
    to.sideToMove = from.sideToMove;
    to.otherSide = from.otherSide;
    to.pieceLists = from.pieceLists;
    to.occupied = from.occupied;
    std::memcpy(to.pieceBits, from.pieceBits, sizeof to.pieceBits);
    to.minorTableSum[WHITE] = from.minorTableSum[WHITE];
    to.minorTableSum[BLACK] = from.minorTableSum[BLACK];
    to.castleRights = from.castleRights;
    to.epSquare = from.epSquare;
    to.halfmoveClock = from.halfmoveClock;
    to.key = from.key;
    to.searchPly = 0;
    to.undoCount = from.undoCount;
    // The records of the reversible moves that led here tell repetitions.
    const int first = std::max(0, from.undoCount - from.halfmoveClock - 1);
    std::copy(from.undoStack + first, from.undoStack + from.undoCount, to.undoStack + first);
    to.rootMaterialWhite = from.rootMaterialWhite;
    to.rootMaterialBlack = from.rootMaterialBlack;
    to.whiteCastled = from.whiteCastled;
    to.blackCastled = from.blackCastled;
    to.checkState[to.undoCount] = -1;
}

// Best score first, equal scores in their order: an insertion sort, which
// needs no memory of its own.
void sortRootMoves(RootMove* first, RootMove* last) {
    for (RootMove* i = first + 1; i < last; ++i) {
        for (RootMove* j = i; j > first && (j - 1)->score < j->score; --j) std::swap(*(j - 1), *j);
    }
}

}  // namespace

Worker::Worker(int index, StrongSearcher& owner)
    : index_(index), owner_(owner), board_(std::make_unique<Board>()), table_(owner.table_) {
    for (int d = 1; d < 64; ++d) {
        for (int m = 1; m < 64; ++m) {
            reductions_[d][m] = static_cast<std::int8_t>(0.75 + std::log(d) * std::log(m) / 2.25);
        }
    }
}

void Worker::clearHeuristics() {
    std::memset(history_, 0, sizeof history_);
    std::memset(continuation_, 0, sizeof continuation_);
    std::memset(captureHistory_, 0, sizeof captureHistory_);
    for (auto& pair : killers_) pair[0] = pair[1] = NO_MOVE;
}

void Worker::prepare(const Board& root, const SearchLimits& limits, const nnue::Network& network) {
    Board& b = *board_;
    copyPosition(b, root);
    classicEvaluation_ = limits.classicEvaluation;
    if (!classicEvaluation_) accumulators_.reset(network, b);
    rootUndoCount_ = root.undoCount;
    nodes_.store(0, std::memory_order_relaxed);
    nextPoll_ = owner_.pollStep_;
    completedDepth_ = 0;
    lastBest = NO_MOVE;
    lastPonder = NO_MOVE;
    lastScore = 0;
    maxDepth_ = limits.depth >= 1 ? std::min(limits.depth, MAX_ITERATIONS) : MAX_ITERATIONS;
    for (auto& pair : killers_) pair[0] = pair[1] = NO_MOVE;
    moveCell_[0] = moveCell_[1] = NO_CONTINUATION;

    rootCount_ = 0;
    b.generateMoves();
    for (int i = b.firstMove[0]; i < b.firstMove[1] && rootCount_ < MAX_ROOT_MOVES; ++i) {
        const Move move = b.moveStack[i];
        if (limits.searchMoveCount > 0) {
            const int count = std::min(limits.searchMoveCount, SearchLimits::MAX_SEARCH_MOVES);
            bool listed = false;
            for (int k = 0; k < count && !listed; ++k) listed = sameMove(limits.searchMoves[k], move);
            if (!listed) continue;
        }
        if (!b.makeMove(move)) continue;
        b.takeBack();
        RootMove& rm = rootMoves_[rootCount_++];
        rm.move = move;
        rm.score = rm.previousScore = -INFINITE_SCORE;
        rm.pvLength = 1;
        rm.pv[0] = move;
        rm.selDepth = 0;
        rm.nodes = 0;
        rm.bound = Bound::EXACT;
    }
    lines_ = std::clamp(limits.multiPv, 1, std::max(1, rootCount_));
}

bool Worker::stopped() const { return owner_.stop_.load(std::memory_order_relaxed); }

void Worker::countNode() {
    const std::int64_t n = nodes_.load(std::memory_order_relaxed) + 1;
    nodes_.store(n, std::memory_order_relaxed);
    if (n >= nextPoll_) {
        nextPoll_ = n + owner_.pollStep_;
        if (index_ == 0) {
            owner_.poll();
        } else {
            owner_.pollNodes();
        }
    }
}

// The network's score for the side to move, inside the mate bounds.
int Worker::staticEval() {
    Board& b = *board_;
    if (classicEvaluation_) {
        // The mobility term counts the last generation's moves; a score that
        // depends on where the search has been would not belong in the hash.
        b.mobility[WHITE] = 0;
        b.mobility[BLACK] = 0;
        return std::clamp(b.evaluate(), -MATE_BOUND + 1, MATE_BOUND - 1);
    }
    return std::clamp(accumulators_.evaluate(b), -MATE_BOUND + 1, MATE_BOUND - 1);
}

// A position met again after the root is a draw: the side that can repeat
// it can go on repeating it. One that stood on the board only before the
// root must have stood there twice, so that this would be its third time.
bool Worker::isRepetition() const {
    const Board& b = *board_;
    const int lowest = std::max(0, b.undoCount - b.halfmoveClock);
    bool seenBeforeRoot = false;
    for (int i = b.undoCount - 4; i >= lowest; i -= 2) {
        if (b.undoStack[i].key != b.key) continue;
        if (i > rootUndoCount_ || seenBeforeRoot) return true;
        seenBeforeRoot = true;
    }
    return false;
}

// The side to move passes: no record on the undo stack, and a fifty-move
// count of 0, so that no repetition is looked for across the pass.
void Worker::makeNullMove() {
    Board& b = *board_;
    NullUndo& u = nullUndo_[b.searchPly];
    u.epSquare = b.epSquare;
    u.halfmoveClock = b.halfmoveClock;
    u.key = b.key;
    u.checkState = b.checkState[b.undoCount];
    b.key ^= zobristKeys.blackToMove;
    if (b.epSquare != -1) b.key ^= zobristKeys.epFile[b.epSquare & 7];
    b.epSquare = -1;
    b.halfmoveClock = 0;
    b.sideToMove ^= 1;
    b.otherSide ^= 1;
    // Nothing was listed at this ply: the reply's slice starts where it would.
    b.firstMove[b.searchPly + 1] = b.firstMove[b.searchPly];
    moveCell_[b.searchPly + 2] = NO_CONTINUATION;
    ++b.searchPly;
    accumulators_.invalidate(b.searchPly);
    // Passing is tried only out of check, and the other side was not in check.
    b.checkState[b.undoCount] = 0;
}

void Worker::takeBackNullMove() {
    Board& b = *board_;
    --b.searchPly;
    const NullUndo& u = nullUndo_[b.searchPly];
    b.sideToMove ^= 1;
    b.otherSide ^= 1;
    b.epSquare = u.epSquare;
    b.halfmoveClock = u.halfmoveClock;
    b.key = u.key;
    b.checkState[b.undoCount] = u.checkState;
}

void Worker::scoreMoves(const Move& hashMove, bool capturesOnly) {
    Board& b = *board_;
    const int ply = b.searchPly;
    for (int i = b.firstMove[ply]; i < b.firstMove[ply + 1]; ++i) {
        Move& m = b.moveStack[i];
        if (sameMove(m, hashMove)) {
            m.score = HASH_MOVE_SCORE;
        } else if (isTactical(m)) {
            if ((m.flags & MOVE_PROMOTION) && m.promote != QUEEN) {
                m.score = UNDER_PROMOTION_SCORE + m.promote;
            } else {
                const int order = 8 * victimValue(b, m) - seeValue[b.squarePiece[m.from]] / 8 +
                                  ((m.flags & MOVE_PROMOTION) ? 8 * seeValue[QUEEN] : 0) + captureHistory(m) / 16;
                const bool good = capturesOnly || seeAtLeast(b, m, -50);
                m.score = (good ? GOOD_CAPTURE_SCORE : BAD_CAPTURE_SCORE) + order;
            }
        } else if (sameMove(m, killers_[ply][0])) {
            m.score = KILLER_SCORE + 1;
        } else if (sameMove(m, killers_[ply][1])) {
            m.score = KILLER_SCORE;
        } else {
            m.score = quietHistory(m);
        }
    }
}

void Worker::pickMove(int i) {
    Board& b = *board_;
    Move* const moves = b.moveStack;
    const int end = b.firstMove[b.searchPly + 1];
    // The best score kept apart from its index, which lets the compiler
    // keep both in registers and choose without a branch.
    int best = i;
    int bestScore = moves[i].score;
    for (int j = i + 1; j < end; ++j) {
        const int score = moves[j].score;
        best = score > bestScore ? j : best;
        bestScore = std::max(score, bestScore);
    }
    if (best != i) std::swap(moves[i], moves[best]);
}

void Worker::sortFrom(int i) {
    Board& b = *board_;
    Move* const moves = b.moveStack;
    const int end = b.firstMove[b.searchPly + 1];
    for (int j = i + 1; j < end; ++j) {
        const Move m = moves[j];
        int k = j;
        for (; k > i && moves[k - 1].score < m.score; --k) moves[k] = moves[k - 1];
        moves[k] = m;
    }
}

void Worker::updatePv(const Move& move) {
    const int ply = board_->searchPly;
    pv_[ply][0] = move;
    const int childLength = pvLength_[ply + 1];
    std::copy(pv_[ply + 1], pv_[ply + 1] + childLength, pv_[ply] + 1);
    pvLength_[ply] = childLength + 1;
}

int Worker::quietHistory(const Move& m) const {
    const Board& b = *board_;
    const int ply = b.searchPly;
    const int cell = continuationCell(b, m);
    return history_[b.sideToMove][m.from][m.to] + continuation_[moveCell_[ply + 1]][cell] +
           continuation_[moveCell_[ply]][cell];
}

std::int16_t& Worker::captureHistory(const Move& m) {
    const Board& b = *board_;
    const int taken = (m.flags & MOVE_EN_PASSANT) ? PAWN : b.squarePiece[m.to];
    return captureHistory_[pieceCode(b, m.from)][m.to][taken];
}

// The best quiet move of a cut-off becomes a killer and gains history, its
// butterfly history and its continuation histories after the moves one and
// two plies before; the quiet moves tried before it lose as much.
void Worker::rewardQuiet(const Move& best, int depth, const Move* tried, int triedCount) {
    const Board& b = *board_;
    const int ply = b.searchPly;
    const int side = b.sideToMove;
    if (!sameMove(killers_[ply][0], best)) {
        killers_[ply][1] = killers_[ply][0];
        killers_[ply][0] = best;
    }
    const int bonus = historyBonus(depth);
    const int previous = moveCell_[ply + 1];
    const int beforeThat = moveCell_[ply];
    auto update = [&](const Move& m, int amount) {
        addHistory(history_[side][m.from][m.to], amount);
        const int cell = continuationCell(b, m);
        if (previous != NO_CONTINUATION) addHistory(continuation_[previous][cell], amount);
        if (beforeThat != NO_CONTINUATION) addHistory(continuation_[beforeThat][cell], amount);
    };
    update(best, bonus);
    for (int i = 0; i < triedCount; ++i) {
        if (!sameMove(tried[i], best)) update(tried[i], -bonus);
    }
}

void Worker::rewardCaptures(const Move& best, int depth, const Move* tried, int triedCount) {
    const int bonus = historyBonus(depth);
    if (isTactical(best)) addHistory(captureHistory(best), bonus);
    for (int i = 0; i < triedCount; ++i) {
        if (!sameMove(tried[i], best)) addHistory(captureHistory(tried[i]), -bonus);
    }
}

void Worker::iterate() {
    for (int depth = 1; depth <= maxDepth_; ++depth) {
        // Every other helper skips every other depth, so that the threads
        // spread over two depths and fill the hash for each other.
        if (index_ % 2 == 1 && depth > 1 && depth < maxDepth_ && depth % 2 == 0) continue;
        selDepth_ = 0;
        rootDepth_ = depth;
        // Scores start unknown, so that a move this iteration has not reached
        // never sorts ahead of one it has searched.
        for (int i = 0; i < rootCount_; ++i) {
            rootMoves_[i].previousScore = rootMoves_[i].score;
            rootMoves_[i].score = -INFINITE_SCORE;
            rootMoves_[i].nodes = 0;
        }
        for (int line = 0; line < lines_ && !stopped(); ++line) aspirate(depth, line);
        if (stopped()) break;
        completedDepth_ = depth;
        if (index_ == 0) {
            lastBest = rootMoves_[0].move;
            lastPonder = rootMoves_[0].pvLength > 1 ? rootMoves_[0].pv[1] : NO_MOVE;
            lastScore = rootMoves_[0].score;
            if (owner_.iterationDone(*this, depth)) break;
        }
    }
}

// Searches one line of the root with a window around its last score,
// widened until the score falls inside it.
void Worker::aspirate(int depth, int line) {
    int delta = 20;
    int alpha = -INFINITE_SCORE;
    int beta = INFINITE_SCORE;
    const int previous = rootMoves_[line].previousScore;
    if (depth >= 5 && std::abs(previous) < MATE_BOUND) {
        alpha = std::max(previous - delta, -INFINITE_SCORE);
        beta = std::min(previous + delta, INFINITE_SCORE);
    }
    for (;;) {
        const int score = searchRoot(alpha, beta, depth, line);
        sortRootMoves(rootMoves_ + line, rootMoves_ + rootCount_);
        if (stopped()) return;
        if (score <= alpha) {
            beta = (alpha + beta) / 2;
            alpha = std::max(score - delta, -INFINITE_SCORE);
            if (index_ == 0) owner_.reportLines(*this, depth, line + 1, Bound::UPPER, line);
        } else if (score >= beta) {
            beta = std::min(score + delta, INFINITE_SCORE);
            if (index_ == 0) owner_.reportLines(*this, depth, line + 1, Bound::LOWER, line);
        } else {
            break;
        }
        delta += delta / 2;
        if (delta > 1000) {
            alpha = -INFINITE_SCORE;
            beta = INFINITE_SCORE;
        }
    }
    sortRootMoves(rootMoves_, rootMoves_ + line + 1);
}

int Worker::searchRoot(int alpha, int beta, int depth, int firstLine) {
    Board& b = *board_;
    countNode();
    pvLength_[0] = 0;
    evalStack_[0] = b.sideToMoveInCheck() ? NO_EVAL : staticEval();
    nullStack_[0] = false;
    int best = -INFINITE_SCORE;
    const bool main = index_ == 0;
    SearchProgress& progress = owner_.progress_;
    for (int i = firstLine; i < rootCount_; ++i) {
        RootMove& rm = rootMoves_[i];
        const Move move = rm.move;
        if (main && owner_.limits_.trackProgress) {
            progress.currentMove.store(move.from | move.to << 6 | move.promote << 12, std::memory_order_relaxed);
            progress.movesLeft.store(rootCount_ - i - 1, std::memory_order_relaxed);
        }
        const std::int64_t nodesBefore = nodes();
        makeMove(move);
        const bool givesCheck = b.sideToMoveInCheck();
        const int newDepth = depth - 1 + (givesCheck ? 1 : 0);
        int score;
        if (i == firstLine) {
            score = -search(-beta, -alpha, newDepth, false);
        } else {
            const bool reduce = depth >= 3 && i > firstLine + 3 && !isTactical(move) && !givesCheck;
            const int r = reduce ? std::min<int>(reductions_[std::min(depth, 63)][std::min(i, 63)] - 1, newDepth - 1) : 0;
            score = -search(-alpha - 1, -alpha, newDepth - std::max(r, 0), true);
            if (score > alpha && r > 0) score = -search(-alpha - 1, -alpha, newDepth, true);
            if (score > alpha && score < beta) score = -search(-beta, -alpha, newDepth, false);
        }
        b.takeBack();
        rm.nodes += nodes() - nodesBefore;
        if (stopped()) return best;
        if (i == firstLine || score > alpha) {
            rm.score = score;
            rm.selDepth = selDepth_;
            rm.bound = score >= beta ? Bound::LOWER : score <= alpha ? Bound::UPPER : Bound::EXACT;
            rm.pv[0] = move;
            const int childLength = std::min(pvLength_[1], MAX_PLIES - 1);
            std::copy(pv_[1], pv_[1] + childLength, rm.pv + 1);
            rm.pvLength = childLength + 1;
        } else {
            rm.score = -INFINITE_SCORE;
        }
        if (score > best) {
            best = score;
            if (score > alpha) {
                if (score >= beta) break;
                alpha = score;
            }
        }
    }
    return best;
}

int Worker::search(int alpha, int beta, int depth, bool cutNode) {
    if (depth <= 0) return quiesce(alpha, beta);
    Board& b = *board_;
    const int ply = b.searchPly;
    const bool pvNode = beta - alpha > 1;
    countNode();
    pvLength_[ply] = 0;
    if (stopped()) return 0;
    if (ply > selDepth_) selDepth_ = ply;

    // Draws (a mate on the hundredth quiet ply still counts), the deepest
    // ply, mates nearer the root.
    const bool inCheck = b.sideToMoveInCheck();
    if (isRepetition() || (b.halfmoveClock >= 100 && (!inCheck || hasLegalMove(b)))) return 0;
    if (ply >= MAX_PLY || b.undoCount >= UNDO_STACK_SIZE - MAX_PLIES) return inCheck ? 0 : staticEval();
    alpha = std::max(alpha, -MATE_SCORE + ply);
    beta = std::min(beta, MATE_SCORE - ply - 1);
    if (alpha >= beta) return alpha;
    const int alphaAtEntry = alpha;
    // The singular test of this node's hash move searches the node again
    // without it: the hash entry, which speaks for every move, neither ends
    // that search nor takes its result, and it prunes nothing on a guess.
    const Move excluded = excluded_[ply];
    const bool excluding = !excluded.isNone();

    // The hash: a deep enough bound that settles the node ends it off the PV.
    TableHit hit;
    const bool found = table_.probe(b.key, ply, hit);
    const Move hashMove = found ? hit.move : NO_MOVE;
    if (!pvNode && !excluding && found && hit.depth >= depth &&
        (hit.bound == Bound::EXACT || (hit.bound == Bound::LOWER && hit.score >= beta) ||
         (hit.bound == Bound::UPPER && hit.score <= alpha))) {
        return hit.score;
    }

    int eval = NO_EVAL;
    if (!inCheck) {
        eval = found ? hit.eval : staticEval();
        evalStack_[ply] = eval;
        // A bound from the hash says more than the static score.
        if (found && std::abs(hit.score) < MATE_BOUND &&
            ((hit.bound == Bound::LOWER && hit.score > eval) || (hit.bound == Bound::UPPER && hit.score < eval))) {
            eval = hit.score;
        }
    } else {
        evalStack_[ply] = NO_EVAL;
    }
    const bool improving = !inCheck && ply >= 2 && evalStack_[ply - 2] != NO_EVAL && evalStack_[ply] > evalStack_[ply - 2];
    killers_[ply + 1][0] = killers_[ply + 1][1] = NO_MOVE;
    nullStack_[ply] = false;

    // Against a mate score no static guess holds.
    if (!pvNode && !inCheck && !excluding && std::abs(beta) < MATE_BOUND) {
        // Reverse futility: far enough above beta, a shallow node fails high.
        if (depth <= 8 && eval - 80 * (depth - improving) >= beta && std::abs(eval) < MATE_BOUND) return eval;

        // Null move: if passing still holds beta, so would a move.
        if (depth >= 3 && eval >= beta && !(ply > 0 && nullStack_[ply - 1]) && hasPieces(b, b.sideToMove)) {
            const int r = 3 + depth / 4 + std::min(3, (eval - beta) / 200);
            nullStack_[ply] = true;
            makeNullMove();
            const int score = -search(-beta, -beta + 1, depth - 1 - r, !cutNode);
            takeBackNullMove();
            nullStack_[ply] = false;
            if (stopped()) return 0;
            if (score >= beta) return score >= MATE_BOUND ? beta : score;
        }
    }

    // Without a hash move, a node expected to matter is searched shallower.
    if (depth >= 4 && hashMove.isNone() && (pvNode || cutNode)) --depth;

    // Singular extensions. A hash move that held at least its score, not a
    // mate, searched not much shallower, is tested: the other moves alone
    // are searched at half the depth against a null window a margin below
    // that score. If they all fail low, the hash move is singular and is
    // searched a ply deeper; if off the PV one of them even beats beta, the
    // node has two moves that do and fails high (multi-cut). The test runs
    // at this ply before any move is made here, and leaves the board, the
    // accumulators and the line as it found them.
    bool singular = false;
    if (!excluding && depth >= SINGULAR_DEPTH && !hashMove.isNone() && ply < 2 * rootDepth_ &&
        (hit.bound == Bound::LOWER || hit.bound == Bound::EXACT) && hit.depth >= depth - 3 &&
        std::abs(hit.score) < MATE_BOUND) {
        const int singularBeta = hit.score - SINGULAR_MARGIN * depth;
        excluded_[ply] = hashMove;
        const int score = search(singularBeta - 1, singularBeta, (depth - 1) / 2, cutNode);
        excluded_[ply] = NO_MOVE;
        if (stopped()) return 0;
        if (score < singularBeta) {
            singular = true;
        } else if (!pvNode && score >= beta && std::abs(score) < MATE_BOUND) {
            return score;
        }
    }

    b.generateMoves();
    scoreMoves(hashMove, false);

    int best = -INFINITE_SCORE;
    Move bestMove = NO_MOVE;
    int legal = 0;
    Move* const quiets = quiets_[ply];
    int searchedQuiets = 0;
    Move* const captures = captures_[ply];
    int searchedCaptures = 0;
    int quietCount = 0;
    const int lmpLimit = (3 + depth * depth) / (improving ? 1 : 2);
    // Whether the side to move has more than pawns and king: the moves below
    // leave that as they found it.
    const bool hasMen = hasPieces(b, b.sideToMove);
    const int firstIndex = b.firstMove[ply];
    for (int i = firstIndex; i < b.firstMove[ply + 1]; ++i) {
        // Most nodes end after a move or two: those are picked one by one;
        // once the node has gone on that long, the rest is sorted at once.
        if (i - firstIndex < 3) {
            pickMove(i);
        } else if (i - firstIndex == 3) {
            sortFrom(i);
        }
        const Move move = b.moveStack[i];
        if (excluding && sameMove(move, excluded)) continue;
        const bool tactical = isTactical(move);
        // A quiet move's history, read when first wanted: a move pruned
        // unmade for coming late never needs it.
        int history = 0;
        bool historyRead = tactical;
        auto readHistory = [&] {
            if (!historyRead) {
                history = quietHistory(move);
                historyRead = true;
            }
            return history;
        };

        // Shallow pruning, once a move has kept the side from being mated:
        // late quiet moves, quiet moves with a poor history, quiet moves that
        // cannot reach alpha, moves that lose material. A move that gives
        // check is never pruned.
        bool prunable = false;
        if (ply > 0 && best > -MATE_BOUND && hasMen) {
            if (!tactical) {
                const int lmrDepth = std::max(0, depth - 1 - reductions_[std::min(depth, 63)][std::min(legal + 1, 63)]);
                prunable = (!pvNode && depth <= 8 && quietCount >= lmpLimit) ||
                           (depth <= 4 && readHistory() < -4000 * depth) ||
                           (lmrDepth <= 7 && ((!inCheck && alpha < MATE_BOUND && eval + 100 + 90 * lmrDepth <= alpha) ||
                                              !seeAtLeast(b, move, -25 * lmrDepth * lmrDepth)));
            } else {
                prunable = depth <= 6 && !seeAtLeast(b, move, -100 * depth);
            }
        }

        // A quiet move about to be pruned is judged unmade: only one that
        // gives check is made and searched.
        if (prunable && !inCheck && isPlainQuiet(move)) {
            if (!quietMoveIsLegal(b, move)) continue;
            if (!quietMoveGivesCheck(b, move)) {
                ++legal;
                ++quietCount;
                continue;
            }
        }
        readHistory();  // before the move changes the squares it is read from
        if (!makeMove(move)) continue;
        table_.prefetch(b.key);
        ++legal;
        const bool givesCheck = b.sideToMoveInCheck();
        if (!tactical) ++quietCount;
        if (prunable && !givesCheck) {
            b.takeBack();
            continue;
        }
        if (!tactical && searchedQuiets < MAX_QUIETS) quiets[searchedQuiets++] = move;
        if (tactical && searchedCaptures < MAX_CAPTURES) captures[searchedCaptures++] = move;
        const int extension = givesCheck || (singular && sameMove(move, hashMove)) ? 1 : 0;
        const int newDepth = depth - 1 + extension;

        int score;
        if (depth >= 3 && legal > 1 + pvNode && (!tactical || move.score < 0)) {
            int r = reductions_[std::min(depth, 63)][std::min(legal, 63)];
            r += !pvNode;
            r += cutNode;
            r -= improving;
            if (move.score >= KILLER_SCORE) --r;
            if (!tactical) r -= history / 8000;
            if (givesCheck) --r;
            r = std::clamp(r, 0, std::max(newDepth - 1, 0));
            score = -search(-alpha - 1, -alpha, newDepth - r, true);
            if (score > alpha && r > 0) score = -search(-alpha - 1, -alpha, newDepth, !cutNode);
        } else if (!pvNode || legal > 1) {
            score = -search(-alpha - 1, -alpha, newDepth, !cutNode);
        } else {
            score = alpha + 1;  // the first move of a PV node gets the full window below
        }
        if (pvNode && (legal == 1 || (score > alpha && score < beta))) {
            score = -search(-beta, -alpha, newDepth, false);
        }
        b.takeBack();
        if (stopped()) return 0;

        if (score > best) {
            best = score;
            if (score > alpha) {
                bestMove = move;
                if (pvNode) updatePv(move);
                if (score >= beta) break;
                alpha = score;
            }
        }
    }

    // Without the hash move no move is left: the hash move is singular.
    if (legal == 0) return excluding ? alpha : inCheck ? -MATE_SCORE + ply : 0;
    // The singular test's result is not the node's: it teaches the killers
    // and the histories nothing and does not go to the hash.
    if (excluding) return best;

    if (best >= beta) {
        if (!isTactical(bestMove)) rewardQuiet(bestMove, depth, quiets, searchedQuiets);
        rewardCaptures(bestMove, depth, captures, searchedCaptures);
    }
    const Bound bound = best >= beta ? Bound::LOWER : best > alphaAtEntry ? Bound::EXACT : Bound::UPPER;
    table_.store(b.key, ply, bestMove, best, evalStack_[ply] == NO_EVAL ? 0 : evalStack_[ply], depth, bound);
    return best;
}

int Worker::quiesce(int alpha, int beta) {
    Board& b = *board_;
    const int ply = b.searchPly;
    const bool pvNode = beta - alpha > 1;
    countNode();
    pvLength_[ply] = 0;
    if (stopped()) return 0;
    if (ply > selDepth_) selDepth_ = ply;

    const bool inCheck = b.sideToMoveInCheck();
    if (ply >= MAX_PLY || b.undoCount >= UNDO_STACK_SIZE - MAX_PLIES) return inCheck ? 0 : staticEval();
    // Checks by quiet moves can go on: only there a line can repeat.
    if (inCheck && isRepetition()) return 0;

    TableHit hit;
    const bool found = table_.probe(b.key, ply, hit);
    if (!pvNode && found &&
        (hit.bound == Bound::EXACT || (hit.bound == Bound::LOWER && hit.score >= beta) ||
         (hit.bound == Bound::UPPER && hit.score <= alpha))) {
        return hit.score;
    }
    const int alphaAtEntry = alpha;

    int best = -INFINITE_SCORE;
    int standPat = NO_EVAL;
    if (inCheck) {
        b.generateMoves();
    } else {
        standPat = found ? hit.eval : staticEval();
        if (standPat >= beta) return standPat;
        if (standPat > alpha) alpha = standPat;
        best = standPat;
        b.generateCaptures();
    }
    scoreMoves(found ? hit.move : NO_MOVE, !inCheck);

    Move bestMove = NO_MOVE;
    int legal = 0;
    for (int i = b.firstMove[ply]; i < b.firstMove[ply + 1]; ++i) {
        pickMove(i);
        const Move move = b.moveStack[i];
        if (!inCheck) {
            // A capture that cannot bring the score up to alpha, or that
            // loses material in the exchange, is not tried.
            if (!(move.flags & MOVE_PROMOTION) && standPat + victimValue(b, move) + 200 <= alpha) continue;
            if (!seeAtLeast(b, move, 0)) continue;
        }
        if (!makeMove(move)) continue;
        table_.prefetch(b.key);
        ++legal;
        const int score = -quiesce(-beta, -alpha);
        b.takeBack();
        if (stopped()) return 0;
        if (score > best) {
            best = score;
            if (score > alpha) {
                bestMove = move;
                if (pvNode) updatePv(move);
                if (score >= beta) break;
                alpha = score;
            }
        }
    }
    if (inCheck && legal == 0) return -MATE_SCORE + ply;

    const Bound bound = best >= beta ? Bound::LOWER : best > alphaAtEntry ? Bound::EXACT : Bound::UPPER;
    table_.store(b.key, ply, bestMove, best, standPat == NO_EVAL ? 0 : standPat, 0, bound);
    return best;
}

}  // namespace kestrova::strong
