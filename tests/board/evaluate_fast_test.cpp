// The search's evaluation (pawn terms from the pawn table, minor pieces'
// table values kept by make and take back) against the from-scratch one, at
// every position of perft walks and of games the board plays against itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "board/board.h"
#include "board/fen.h"

namespace kestrova {
namespace {

// What a walk has seen, so that a test can tell it reached the special moves.
struct Walk {
    long positions = 0;
    long mismatches = 0;
    long castles = 0;
    long enPassants = 0;
    long promotions = 0;
    std::string firstMismatch;
};

std::string lineOf(const Board& board) {
    std::string line;
    for (int i = 0; i < board.undoCount; ++i) line += board.undoStack[i].move.moveText() + ' ';
    return line;
}

// Both scores after each generator has left its mobility counts.
void compareHere(Board& board, Walk& walk) {
    ++walk.positions;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) {
            board.generateCaptures();
        } else {
            board.generateMoves();
        }
        const int fast = board.evaluate();
        const int reference = board.evaluateFromScratch();
        if (fast != reference && walk.mismatches++ == 0) {
            walk.firstMismatch = lineOf(board) + ": " + std::to_string(fast) + " against " + std::to_string(reference);
        }
    }
}

void walkTree(Board& board, int depth, Walk& walk) {
    compareHere(board, walk);
    if (depth == 0) return;
    const int ply = board.searchPly;
    for (int i = board.firstMove[ply]; i < board.firstMove[ply + 1]; ++i) {
        const Move move = board.moveStack[i];
        if (!board.makeMove(move)) continue;
        walk.castles += (move.flags & MOVE_CASTLE) != 0;
        walk.enPassants += (move.flags & MOVE_EN_PASSANT) != 0;
        walk.promotions += (move.flags & MOVE_PROMOTION) != 0;
        walkTree(board, depth - 1, walk);
        board.takeBack();
        board.generateMoves();
    }
}

bool load(Board& board, const char* fen) {
    board.newGame();
    const bool ok = setupFromFen(fen, board);
    board.searchPly = 0;
    return ok;
}

// Middlegames with both castlings, en passant and promotions on the board,
// pawn endings and a position where the endgame terms switch on.
constexpr const char* walkedPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "3r4/2P5/8/8/8/8/k7/4K3 w - - 0 1",
    "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1",
    "4k3/pp3ppp/8/2b5/8/8/PPP2PPP/3RK3 b - - 0 1",
};

TEST(FastEvaluation, EqualsTheFromScratchScoreOverPerftWalks) {
    // One board for all walks: table entries made in one walk are met again
    // in the next.
    auto board = std::make_unique<Board>();
    Walk walk;
    for (const char* fen : walkedPositions) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(load(*board, fen));
        walkTree(*board, 3, walk);
        EXPECT_EQ(walk.mismatches, 0) << walk.firstMismatch;
    }
    EXPECT_GT(walk.castles, 0);
    EXPECT_GT(walk.enPassants, 0);
    EXPECT_GT(walk.promotions, 0);
}

// Games of the evaluation against itself: each side plays the move whose
// position scores best for it, or now and then a move picked at random, so
// that the games leave the beaten track. A short walk from every position
// of the game is compared as well.
TEST(FastEvaluation, EqualsTheFromScratchScoreInSelfPlayedGames) {
    constexpr const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 4 8",
        "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
        "6k1/5ppp/8/8/8/8/PPP5/1K6 w - - 0 1",
        "4k3/1P4p1/8/3pP3/8/8/1p4P1/4K3 w - d6 0 1",
    };
    auto board = std::make_unique<Board>();
    Walk walk;
    std::uint32_t random = 12345;
    for (const char* fen : starts) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(load(*board, fen));
        for (int plies = 0; plies < 120 && board->halfmoveClock < 100; ++plies) {
            board->searchPly = 0;
            walkTree(*board, 1, walk);
            board->generateMoves();
            random = random * 1664525 + 1013904223;
            const int pick = static_cast<int>(random >> 28);  // 0-15: the pick-th legal move when below 3
            int best = -1;
            int bestScore = 0;
            int picked = -1;
            int legal = 0;
            for (int i = board->firstMove[0]; i < board->firstMove[1]; ++i) {
                if (!board->makeMove(board->moveStack[i])) continue;
                const int score = -board->evaluate();
                board->takeBack();
                if (best < 0 || score > bestScore) {
                    best = i;
                    bestScore = score;
                }
                if (legal++ == pick) picked = i;
            }
            if (best < 0) break;
            const int chosen = picked >= 0 && pick < 3 ? picked : best;
            const Move move = board->moveStack[chosen];
            ASSERT_TRUE(board->makeMove(move));
            board->computeRootMaterial();
            walk.castles += (move.flags & MOVE_CASTLE) != 0;
            walk.enPassants += (move.flags & MOVE_EN_PASSANT) != 0;
            walk.promotions += (move.flags & MOVE_PROMOTION) != 0;
        }
        EXPECT_EQ(walk.mismatches, 0) << walk.firstMismatch;
    }
    EXPECT_GT(walk.positions, 1000);
    EXPECT_GT(walk.castles, 0);
    EXPECT_GT(walk.enPassants, 0);
    EXPECT_GT(walk.promotions, 0);
}

}  // namespace
}  // namespace kestrova
