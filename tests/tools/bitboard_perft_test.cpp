#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <tuple>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "support/positions.h"
#include "tools/bitboard_perft.h"
#include "tools/perft.h"

namespace kestrova {
namespace {

using MoveKey = std::tuple<int, int, int>;  // from, to, promotion piece (0 for none)

bool samePosition(const PerftPosition& a, const PerftPosition& b) {
    return std::memcmp(a.pieces, b.pieces, sizeof a.pieces) == 0 && std::memcmp(a.men, b.men, sizeof a.men) == 0 &&
           a.occupied == b.occupied && a.side == b.side && a.castleRights == b.castleRights &&
           a.epSquare == b.epSquare;
}

// Walks the tree with the engine's generator and make-move, and at every node
// holds the bit-set walk to it: the same legal moves (as the moves makeMove
// accepts), the same count without making them, and the same position after
// each of them.
void compareBelow(Board& board, int depth) {
    const PerftPosition here = PerftPosition::of(board);
    PerftMove listed[256];
    const int count = listLegalMoves(here, listed);
    std::vector<MoveKey> fast;
    for (int i = 0; i < count; ++i) {
        fast.emplace_back(listed[i].from, listed[i].to, listed[i].promote == EMPTY ? 0 : listed[i].promote);
    }

    board.generateMoves();
    const int ply = board.searchPly;
    std::vector<MoveKey> accepted;
    for (int i = board.firstMove[ply]; i < board.firstMove[ply + 1]; ++i) {
        const Move move = board.moveStack[i];
        if (!board.makeMove(move)) continue;
        accepted.emplace_back(move.from, move.to, move.promote);
        const PerftMove* same = std::find_if(listed, listed + count, [&](const PerftMove& m) {
            return m.from == move.from && m.to == move.to && (m.promote == EMPTY ? 0 : m.promote) == move.promote;
        });
        if (same != listed + count) {
            EXPECT_TRUE(samePosition(makePerftMove(here, *same), PerftPosition::of(board))) << move.moveText();
        }
        if (depth > 1 && !::testing::Test::HasFailure()) compareBelow(board, depth - 1);
        board.takeBack();
        if (::testing::Test::HasFailure()) return;
    }
    std::sort(fast.begin(), fast.end());
    std::sort(accepted.begin(), accepted.end());
    EXPECT_EQ(fast, accepted);
    EXPECT_EQ(countLegalMoves(here), accepted.size());
}

TEST(BitboardPerft, AgreesWithTheEngineAtEveryNode) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        // Promotions with captures on both wings and pinned men.
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        // En passant: barred by the rook behind both pawns, the only answer
        // to the pawn's check, and pinned on a diagonal.
        "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1",
        "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
        "8/8/1k6/8/2pP4/8/8/5BK1 b - d3 0 1",
        // Castling with the squares the king passes attacked and the rook's
        // squares attacked.
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
        "r3k2r/1b4b1/8/8/8/8/8/R3K2R w KQkq - 0 1",
        "r3k2r/8/8/8/8/8/8/1R2K1R1 b kq - 0 1",
        // Double check: only the king moves.
        "4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1",
    };
    for (const char* fen : fens) {
        auto board = testing::makeBoard();
        ASSERT_TRUE(setupFromFen(fen, *board)) << fen;
        compareBelow(*board, 3);
        if (::testing::Test::HasFailure()) FAIL() << fen;
    }
}

// Published leaf counts, deeper than the reference walk can afford in a unit test.
TEST(BitboardPerft, StandardPositions) {
    struct Case {
        const char* fen;
        int depth;
        std::uint64_t nodes;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6, 11030083},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
        {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 5, 3605103},
    };
    for (const Case& c : cases) {
        auto board = testing::makeBoard(c.fen);
        EXPECT_EQ(bitboardPerft(PerftPosition::of(*board), c.depth), c.nodes) << c.fen;
    }
}

}  // namespace
}  // namespace kestrova
