#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "board/board.h"
#include "board/move.h"
#include "nnue/accumulator.h"
#include "nnue/network.h"
#include "search/search_result.h"
#include "search/strong/transposition_table.h"

namespace kestrova {
class StrongSearcher;
}

namespace kestrova::strong {

constexpr int INFINITE_SCORE = 32000;
// The deepest ply a line may reach: the move stack has a slice per ply.
constexpr int MAX_PLY = MAX_PLIES - 2;
constexpr int MAX_ITERATIONS = MAX_PLY - 2;
constexpr int MAX_ROOT_MOVES = 256;
// Nodes between two polls of the limits by the main thread; under a node
// limit every thread polls, more often the smaller the limit.
constexpr std::int64_t POLL_NODES = 1024;
// The quiet moves of a node whose history a cut-off lowers.
constexpr int MAX_QUIETS = 64;
// The captures and promotions of a node whose capture history a cut-off lowers.
constexpr int MAX_CAPTURES = 32;
// A man of either colour in the history tables: colour * 6 + kind.
constexpr int PIECE_CODES = 12;
// The continuation history's rows and columns: a man and the square it
// moves to. The last row, a move's row when the ply before was a null move
// or the root's past, stays zero.
constexpr int CONTINUATION_CELLS = PIECE_CODES * 64;
constexpr int NO_CONTINUATION = CONTINUATION_CELLS;

// The man on a square as the history tables index it.
inline int pieceCode(const Board& b, int square) { return b.squareColor[square] * 6 + b.squarePiece[square]; }
// A move's cell of the continuation history, before it is made.
inline int continuationCell(const Board& b, const Move& m) { return pieceCode(b, m.from) * 64 + m.to; }

struct RootMove {
    Move move;
    // This iteration's score, or -INFINITE_SCORE while not known (a move that
    // failed low); the last iteration's is kept for the aspiration window.
    int score = -INFINITE_SCORE;
    int previousScore = -INFINITE_SCORE;
    int selDepth = 0;
    // The nodes this worker searched under the move in this iteration.
    std::int64_t nodes = 0;
    Bound bound = Bound::EXACT;
    int pvLength = 0;
    Move pv[MAX_PLIES];
};

// One thread's search: its own Board, killers, history and lines, over the
// hash every thread shares. The main worker (index 0) polls the limits and
// reports; the helpers search the same root until told to stop.
class Worker {
   public:
    Worker(int index, StrongSearcher& owner);

    // Copies the root position into the worker's Board (the men, rights,
    // counters, key and the undo records repetitions are told by) and lists
    // its legal root moves, only those of searchMoves when given; the
    // network evaluates the search (it must outlive it).
    void prepare(const Board& root, const SearchLimits& limits, const nnue::Network& network);
    // Forgets killers and the histories.
    void clearHeuristics();
    // Iterative deepening until the limits or the stop flag end it.
    void iterate();

    int rootCount() const { return rootCount_; }
    const RootMove& rootMove(int i) const { return rootMoves_[i]; }
    int completedDepth() const { return completedDepth_; }
    std::int64_t nodes() const { return nodes_.load(std::memory_order_relaxed); }
    Board& board() { return *board_; }

    // The last complete iteration's choice (the main worker's result when
    // an interrupted iteration's best is not wanted).
    Move lastBest;
    Move lastPonder;
    int lastScore = 0;

   private:
    int searchRoot(int alpha, int beta, int depth, int firstLine);
    int search(int alpha, int beta, int depth, bool cutNode);
    int quiesce(int alpha, int beta);
    int staticEval();
    bool stopped() const;
    void countNode();
    // Orders the slice of the ply: hash move, good captures, killers, quiet
    // moves by history, bad captures, under-promotions.
    void scoreMoves(const Move& hashMove, bool capturesOnly);
    void pickMove(int i);
    // Sorts the slice from i on, best first, equal scores in list order.
    void sortFrom(int i);
    void updatePv(const Move& move);
    // A quiet move's history at this ply: its butterfly history and its
    // continuation histories after the moves one and two plies before.
    int quietHistory(const Move& move) const;
    std::int16_t& captureHistory(const Move& move);
    void rewardQuiet(const Move& best, int depth, const Move* tried, int triedCount);
    // A cut-off's capture gains capture history; the captures tried before
    // the cut-off lose as much.
    void rewardCaptures(const Move& best, int depth, const Move* tried, int triedCount);
    // Makes a move of the search: the next ply's accumulator goes stale.
    bool makeMove(const Move& move) {
        const Board& b = *board_;
        moveCell_[b.searchPly + 2] = continuationCell(b, move);
        accumulators_.invalidate(b.searchPly + 1);
        return board_->makeMove(move);
    }
    void makeNullMove();
    void takeBackNullMove();
    bool isRepetition() const;
    void aspirate(int depth, int line);

    const int index_;
    StrongSearcher& owner_;
    std::unique_ptr<Board> board_;
    TranspositionTable& table_;

    std::atomic<std::int64_t> nodes_{0};
    std::int64_t nextPoll_ = POLL_NODES;
    int selDepth_ = 0;
    int completedDepth_ = 0;
    int maxDepth_ = MAX_ITERATIONS;
    // The iteration's depth: extensions stop at twice as many plies.
    int rootDepth_ = 0;
    int lines_ = 1;
    bool classicEvaluation_ = false;
    // The undo records below this index are the game's before the root.
    int rootUndoCount_ = 0;

    int history_[2][64][64] = {};
    // A quiet move's score after an earlier move: [earlier move's cell][this
    // move's cell], each cell a man and the square it goes to.
    std::int16_t continuation_[CONTINUATION_CELLS + 1][CONTINUATION_CELLS] = {};
    // A capture's or a promotion's score: [man][to][kind taken, EMPTY for none].
    std::int16_t captureHistory_[PIECE_CODES][64][7] = {};
    // The cell of the move made at each ply, two places on: the two before
    // the root hold NO_CONTINUATION.
    int moveCell_[MAX_PLIES + 4] = {};
    Move killers_[MAX_PLIES + 2][2] = {};
    int evalStack_[MAX_PLIES + 2] = {};
    bool nullStack_[MAX_PLIES + 2] = {};
    // The move a node's singular test leaves out, none elsewhere: that search
    // neither ends on nor overwrites the node's own hash entry.
    Move excluded_[MAX_PLIES + 2] = {};
    Move pv_[MAX_PLIES + 1][MAX_PLIES] = {};
    int pvLength_[MAX_PLIES + 1] = {};
    // Each ply's searched quiet moves, kept here rather than on the stack,
    // where they would be cleared at every node.
    Move quiets_[MAX_PLIES + 2][MAX_QUIETS] = {};
    Move captures_[MAX_PLIES + 2][MAX_CAPTURES] = {};
    struct NullUndo {
        int epSquare;
        int halfmoveClock;
        std::uint64_t key;
        std::int8_t checkState;
    } nullUndo_[MAX_PLIES + 2] = {};
    std::int8_t reductions_[64][64] = {};

    // The first layer's sums of the line searched, per ply.
    nnue::AccumulatorStack accumulators_;

    RootMove rootMoves_[MAX_ROOT_MOVES];
    int rootCount_ = 0;
};

}  // namespace kestrova::strong
