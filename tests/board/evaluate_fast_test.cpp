// The search's evaluation against the from-scratch one over perft walks.

#include <gtest/gtest.h>

#include <memory>

#include "board/board.h"
#include "board/fen.h"
#include "support/evaluation_walk.h"

namespace kestrova {
namespace {

using testing::load;
using testing::Walk;
using testing::walkTree;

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

}  // namespace
}  // namespace kestrova
