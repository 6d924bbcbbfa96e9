#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "search/search.h"

namespace kestrova::testing {

// Positions several search tests share.
constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* BACK_RANK_MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
constexpr const char* FOOLS_MATE = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
constexpr const char* STALEMATE = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

// Collects the thinking lines of a search in the engine's own form.
struct LineReporter : SearchReporter {
    std::ostringstream& out;
    explicit LineReporter(std::ostringstream& o) : out(o) {}
    void iterationFinished(const IterationInfo& info) override {
        out << info.depth << ' ' << info.score << ' ' << info.elapsedMs / 10 << ' ' << info.nodes;
        for (int i = 0; i < info.pvLength; ++i) out << ' ' << info.pv[i].moveText();
        out << '\n';
    }
};

// One Board and one Search, with the thinking lines collected.
struct SearchFixture : ::testing::Test {
    std::ostringstream out;
    LineReporter reporter{out};
    std::unique_ptr<Search> search = std::make_unique<Search>();
    std::unique_ptr<Board> board = std::make_unique<Board>();

    // The move the last root search left.
    Move rootBest() const { return search->pvTable[0][0]; }

    SearchResult searchToDepth(int depth, bool post = true) {
        return search->run(*board, SearchLimits{depth}, post ? &reporter : nullptr);
    }

    // As "setboard" does: a new game with fresh time predictions, the
    // position, the root moves listed.
    void setPosition(const char* fen) {
        board->newGame();
        search->clearDepthTimed();
        ASSERT_TRUE(setupFromFen(fen, *board)) << fen;
        board->searchPly = 0;
        board->generateMoves();
        search->resetForSearch(*board);
    }

    // Finds a move of the side to move by its coordinate text at the current ply.
    Move findMove(const std::string& text) {
        board->generateMoves();
        const int ply = board->searchPly;
        for (int i = board->firstMove[ply]; i < board->firstMove[ply + 1]; ++i) {
            if (board->moveStack[i].moveText() == text) return board->moveStack[i];
        }
        ADD_FAILURE() << "no move " << text;
        return NO_MOVE;
    }

    // A move of the game: made at the root, which stays at ply 0.
    void playGameMove(const std::string& text) {
        board->searchPly = 0;
        const Move move = findMove(text);
        ASSERT_TRUE(board->makeMove(move)) << text;
        board->searchPly = 0;
        board->generateMoves();
    }

    // A move inside the search: the ply rises with it.
    void playSearchMove(const std::string& text) {
        const Move move = findMove(text);
        ASSERT_TRUE(board->makeMove(move)) << text;
    }

    int searchRoot(int depth) {
        search->followPv = true;
        return search->alphaBeta(depth, INFINITY_SCORE, -INFINITY_SCORE);
    }
};

}  // namespace kestrova::testing
