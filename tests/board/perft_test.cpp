#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "board/board.h"
#include "support/board_checks.h"
#include "tools/perft.h"
#include "support/positions.h"

namespace kestrova {
namespace {

// Published leaf counts of the usual test positions, at depths the unit tests
// can afford; the perft tool checks the deep ones.
TEST(Perft, StandardPositions) {
    struct Case {
        const char* fen;
        int depth;
        std::uint64_t nodes;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
    };
    for (const Case& c : cases) {
        auto board = testing::makeBoard(c.fen);
        EXPECT_EQ(perftCount(*board, c.depth), c.nodes) << c.fen;
        EXPECT_EQ(board->undoCount, 0);
        EXPECT_EQ(board->searchPly, 0);
    }
}

// The same walk, checking after every make and take-back that squares, piece
// lists and occupancy still agree and that the take-back restored the squares.
std::uint64_t checkedPerft(Board& board, int depth) {
    if (depth == 0) return 1;
    board.generateMoves();
    const int ply = board.searchPly;
    std::uint64_t leaves = 0;
    for (int i = board.firstMove[ply]; i < board.firstMove[ply + 1]; ++i) {
        const testing::BoardSnapshot before(board);
        if (!board.makeMove(board.moveStack[i])) {
            // Refused and taken back: a captured man now ends its list.
            EXPECT_TRUE(testing::consistent(board));
            EXPECT_EQ(std::memcmp(board.squarePiece, before.squarePiece, sizeof before.squarePiece), 0);
            continue;
        }
        EXPECT_TRUE(testing::consistent(board)) << board.undoStack[board.undoCount - 1].move.moveText();
        leaves += checkedPerft(board, depth - 1);
        board.takeBack();
        EXPECT_TRUE(testing::consistent(board));
        EXPECT_EQ(std::memcmp(board.squarePiece, before.squarePiece, sizeof before.squarePiece), 0);
        if (::testing::Test::HasFailure()) return leaves;
    }
    return leaves;
}

TEST(Perft, EveryMoveKeepsTheBoardConsistent) {
    struct Case {
        const char* fen;
        int depth;
        std::uint64_t nodes;
    };
    const Case cases[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 2039},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 3, 2812},
    };
    for (const Case& c : cases) {
        auto board = testing::makeBoard(c.fen);
        EXPECT_EQ(checkedPerft(*board, c.depth), c.nodes) << c.fen;
    }
}

}  // namespace
}  // namespace kestrova
