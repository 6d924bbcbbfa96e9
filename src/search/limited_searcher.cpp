#include "search/limited_searcher.h"

#include <algorithm>
#include <random>

#include "board/move_probe.h"
#include "search/search.h"

namespace kestrova {

namespace {

// Adding the constant first keeps an input of 0 from staying 0. The shifts bring high bits down
// into the low ones, which the remainder in choose depends on.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Whether the move is one of the root moves the Board lists.
bool isRootMove(const Board& board, const Move& move) {
    // Reads the ply 0 list, so the root moves must still be there after the inner search returns.
    for (int i = board.firstMove[0]; i < board.firstMove[1]; ++i) {
        if (sameMove(board.moveStack[i], move)) return true;
    }
    return false;
}

}  // namespace

// Each value is folded in by xor and multiply, so order counts. The move counters are left out: a
// position that recurs in a game has the same digest.
std::uint64_t positionDigest(const Board& board) {
    std::uint64_t digest = 0xCBF29CE484222325ULL;
    auto add = [&](int value) { digest = (digest ^ static_cast<std::uint64_t>(value + 16)) * 0x100000001B3ULL; };
    for (int square = 0; square < 64; ++square) {
        add(board.squareColor[square]);
        add(board.squarePiece[square]);
    }
    add(board.sideToMove);
    add(board.castleRights);
    add(board.epSquare);
    return digest;
}

// Plays the move, then tries each reply until one gives check and leaves no legal answer. A move
// that itself mates or stalemates meets no legal reply and gives false.
bool allowsMateInOne(Board& board, const Move& move) {
    const KeptPosition kept(board);
    bool mated = true;
    if (board.makeMove(move)) {
        mated = false;
        board.generateMoves();
        const int replyPly = board.searchPly;
        for (int i = board.firstMove[replyPly]; i < board.firstMove[replyPly + 1] && !mated; ++i) {
            if (!board.makeMove(board.moveStack[i])) continue;
            mated = board.sideToMoveInCheck() && !hasLegalMove(board);
            board.takeBack();
        }
        board.takeBack();
    }
    return mated;
}

LimitedSearcher::LimitedSearcher(Searcher& inner) : inner_(inner), gameSeed_(std::random_device{}()) {
    gameSeed_ = mix(gameSeed_ << 32 | std::random_device{}());
}

void LimitedSearcher::newGame() {
    gameSeed_ = mix(gameSeed_);
    inner_.newGame();
}

SearchLimits LimitedSearcher::innerLimits(const SearchLimits& limits) const {
    SearchLimits inner = limits;
    inner.nodes = limits.nodes > 0 ? std::min(limits.nodes, level_.nodes) : level_.nodes;
    // The levels' time is the budget and the hard limit alone, as they were
    // measured: the inner search plans nothing of its own from the clock.
    inner.clock = SearchLimits::Clock{};
    const bool timed = !limits.infinite && !limits.ponder && limits.depth < 1 && limits.hardLimitMs != SearchLimits::NO_LIMIT;
    if (timed) {
        const std::int64_t ms = std::max<std::int64_t>(std::min(limits.budgetMs, limits.hardLimitMs / 2), 0);
        if (nodesPerMs_ > 0) {
            inner.nodes = std::clamp(nodesPerMs_ * ms, std::int64_t{1}, inner.nodes);
        } else {
            // No speed seen yet: the search stops at the time the budget allows.
            inner.budgetMs = ms;
            inner.hardLimitMs = std::max<std::int64_t>(ms, 1);
        }
    }
    inner.multiPv = std::clamp(std::max(limits.multiPv, level_.lines), 1, MAX_LINES);
    return inner;
}

void LimitedSearcher::Collector::iterationFinished(const IterationInfo& info) {
    // A search with a single line posts rank 0, which is stored as rank 1.
    const int rank = std::max(info.multiPv, 1);
    if (rank <= MAX_LINES && info.pvLength > 0) {
        Line& line = lines[rank - 1];
        line.move = info.pv[0];
        line.reply = info.pvLength > 1 ? info.pv[1] : NO_MOVE;
        line.score = info.score;
        line.depth = info.depth;
        line.rank = rank;
        const int length = std::min(info.pvLength, MAX_PLIES);
        // An IterationInfo only points at its moves, so they are copied and the stored pointer is
        // turned to the copy.
        std::copy(info.pv, info.pv + length, pvs[rank - 1]);
        infos[rank - 1] = info;
        infos[rank - 1].pv = pvs[rank - 1];
        infos[rank - 1].pvLength = length;
        count = std::max(count, rank);
    }
    if (outer != nullptr && rank <= outerLines) {
        IterationInfo shown = info;
        shown.multiPv = outerLines > 1 ? rank : 0;
        outer->iterationFinished(shown);
    }
}

SearchResult LimitedSearcher::run(Board& board, const SearchLimits& limits, SearchReporter* reporter) {
    collector_.outer = reporter;
    collector_.outerLines = std::max(limits.multiPv, 1);
    collector_.count = 0;
    for (Line& line : collector_.lines) line = Line{};
    // Every move starts from an empty hash and fresh heuristics, on the
    // clock too, as the levels were measured (the limited hash is small).
    inner_.newGame();
    SearchResult result = inner_.run(board, innerLimits(limits), &collector_);
    if (result.elapsedMs >= MEASURED_MS) nodesPerMs_ = std::max<std::int64_t>(result.nodes / result.elapsedMs, 1);
    if (result.bestMove.isNone()) return result;

    // The search's own move first, then the other lines of the last
    // iteration (or the one before, for lines a cut-short one did not reach).
    Line candidates[MAX_LINES + 1];
    candidates[0] = Line{result.bestMove, result.ponderMove, result.score, result.depth};
    int count = 1;
    int deepest = result.depth;
    for (int i = 0; i < collector_.count; ++i) deepest = std::max(deepest, collector_.lines[i].depth);
    for (int i = 0; i < collector_.count; ++i) {
        const Line& line = collector_.lines[i];
        if (line.move.isNone() || line.depth < deepest - 1 || !isRootMove(board, line.move)) continue;
        bool seen = false;
        for (int j = 0; j < count && !seen; ++j) seen = sameMove(candidates[j].move, line.move);
        if (!seen) candidates[count++] = line;
    }

    const int chosen = choose(board, candidates, count);
    if (chosen > 0) {
        result.bestMove = candidates[chosen].move;
        result.ponderMove = candidates[chosen].reply;
        result.score = candidates[chosen].score;
        // The line played is posted last, as the engine's line.
        if (reporter != nullptr) {
            IterationInfo shown = collector_.infos[candidates[chosen].rank - 1];
            shown.multiPv = collector_.outerLines > 1 ? 1 : 0;
            shown.nodes = result.nodes;
            shown.elapsedMs = result.elapsedMs;
            reporter->iterationFinished(shown);
        }
    }
    return result;
}

int LimitedSearcher::choose(Board& board, const Line* lines, int count) const {
    int best = lines[0].score;
    for (int i = 1; i < count; ++i) best = std::max(best, lines[i].score);
    const bool bestLoses = best <= -MATE_THRESHOLD;

    // A line within the spread, not mated while the best is not; a weight
    // that falls off with the distance from the best.
    std::int64_t weights[MAX_LINES + 1] = {};
    bool safe[MAX_LINES + 1] = {};
    bool anySafe = false;
    for (int i = 0; i < count; ++i) {
        const int loss = best - lines[i].score;
        // When even the best line is being mated, mated lines stay in play, or nothing would be
        // left to choose.
        if (loss > level_.spreadCp || (!bestLoses && lines[i].score <= -MATE_THRESHOLD)) continue;
        if (i > 0 && !acceptsMove(board, lines[i].move)) continue;
        // With a spread of 50, the best line weighs 51 * 51 = 2601 and one 20 behind weighs 31 *
        // 31 = 961. A line at the edge of the spread still weighs 1.
        const std::int64_t closeness = level_.spreadCp + 1 - loss;
        weights[i] = closeness * closeness;
        safe[i] = !allowsMateInOne(board, lines[i].move);
        anySafe = anySafe || safe[i];
    }
    std::int64_t total = 0;
    for (int i = 0; i < count; ++i) {
        // If every line kept allows a mate in one, the weights stand as they are.
        if (anySafe && !safe[i]) weights[i] = 0;
        total += weights[i];
    }
    // With nothing left to weigh, the search's own move at index 0 is played; this also avoids a
    // remainder by 0.
    if (total == 0) return 0;

    // With weights 2601 and 961, draws 0 to 2600 take the first line and 2601 to 3561 the second.
    // A weight of 0 can never be hit.
    std::uint64_t draw = mix(positionDigest(board) ^ gameSeed_) % static_cast<std::uint64_t>(total);
    for (int i = 0; i < count; ++i) {
        const auto weight = static_cast<std::uint64_t>(weights[i]);
        if (draw < weight) return i;
        draw -= weight;
    }
    return 0;
}

}  // namespace kestrova
