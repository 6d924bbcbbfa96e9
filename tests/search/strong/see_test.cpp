// The static exchange count on hand-made positions: what the exchange on the
// target square wins, tested at thresholds on either side of it.

#include <gtest/gtest.h>

#include <algorithm>

#include "board/board_tables.h"
#include "search/strong/see.h"
#include "support/positions.h"

namespace kestrova::strong {
namespace {

// The plain exchange: every man of either colour that hits the square
// through the men still on the board, found afresh before each capture by
// walking the rays square by square, and the gains summed back with the
// usual swap list. Castling and promotions count only what they take.
int plainExchange(const Board& b, const Move& move) {
    const int to = move.to;
    const int taken = (move.flags & MOVE_EN_PASSANT) ? PAWN : b.squarePiece[to];
    const int takenValue = taken == EMPTY ? 0 : seeValue[taken];
    if (move.flags & (MOVE_CASTLE | MOVE_PROMOTION)) return takenValue;
    int colour[64];
    int piece[64];
    for (int s = 0; s < 64; ++s) {
        colour[s] = b.squareColor[s];
        piece[s] = b.squarePiece[s];
    }
    if (move.flags & MOVE_EN_PASSANT) {
        const int v = b.sideToMove == WHITE ? to + 8 : to - 8;
        colour[v] = piece[v] = EMPTY;
    }
    auto hits = [&](int s) {
        const int type = piece[s];
        const int df = to % 8 - s % 8;
        const int dr = to / 8 - s / 8;
        if (type == PAWN) return std::abs(df) == 1 && dr == (colour[s] == WHITE ? -1 : 1);
        if (type == KNIGHT) return std::abs(df * dr) == 2;
        if (type == KING) return std::max(std::abs(df), std::abs(dr)) == 1;
        const bool straight = df == 0 || dr == 0;
        const bool diagonal = std::abs(df) == std::abs(dr);
        if (!(type == QUEEN ? straight || diagonal : type == ROOK ? straight : diagonal)) return false;
        const int step = (dr > 0) - (dr < 0);
        const int fileStep = (df > 0) - (df < 0);
        for (int x = s % 8 + fileStep, y = s / 8 + step; x != to % 8 || y != to / 8; x += fileStep, y += step) {
            if (piece[y * 8 + x] != EMPTY) return false;
        }
        return true;
    };
    auto cheapest = [&](int side) {
        int best = -1;
        for (int s = 0; s < 64; ++s) {
            if (s != to && colour[s] == side && piece[s] != EMPTY && hits(s) &&
                (best < 0 || seeValue[piece[s]] < seeValue[piece[best]])) {
                best = s;
            }
        }
        return best;
    };
    int gains[40];
    int depth = 0;
    gains[0] = takenValue;
    int onSquare = piece[move.from];
    colour[move.from] = piece[move.from] = EMPTY;
    colour[to] = b.sideToMove;
    piece[to] = onSquare;
    for (int side = b.otherSide;; side ^= 1) {
        const int from = cheapest(side);
        if (from < 0) break;
        ++depth;
        gains[depth] = seeValue[onSquare] - gains[depth - 1];
        onSquare = piece[from];
        colour[from] = piece[from] = EMPTY;
        colour[to] = side;
        piece[to] = onSquare;
    }
    for (int d = depth; d > 0; --d) gains[d - 1] = -std::max(-gains[d - 1], gains[d]);
    return gains[0];
}

TEST(StaticExchange, GainOfTheExchangeOnTheTargetSquare) {
    struct Case {
        const char* fen;
        const char* move;
        int gain;
    };
    const Case cases[] = {
        // A free pawn; a defended one for a knight; a pawn that takes a knight.
        {"4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", 100},
        {"4k3/8/4p3/3p4/8/2N5/8/4K3 w - - 0 1", "c3d5", 100 - 320},
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 320},
        // Rook takes a rook defended by a rook, with a second rook behind
        // the first: the x-ray wins it back, and the king takes last.
        {"3rk3/3r4/8/8/8/8/3R4/3RK3 w - - 0 1", "d2d7", 0},
        // A queen for a pawn that only the king defends; the same pawn
        // when a rook behind the queen stops the king taking.
        {"8/8/4k3/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 100 - 900},
        {"8/8/4k3/3p4/8/8/3Q4/3RK3 w - - 0 1", "d2d5", 100},
        {"8/8/4k3/3p4/8/8/3R4/3QK3 w - - 0 1", "d2d5", 100},
        // The queen takes a pawn defended by a pawn.
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 100 - 900},
        // The king may take only what nothing defends.
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", 100},
        {"4k3/8/8/8/8/1n6/3p4/4K3 w - - 0 1", "e1d2", -19900},
        // En passant wins a pawn.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
        // A quiet move to a square a pawn hits loses the man.
        {"4k3/8/8/2p5/8/8/8/1R2K3 w - - 0 1", "b1b4", -500},
    };
    for (const Case& c : cases) {
        auto board = testing::makeBoard(c.fen);
        const Move move = testing::findMove(*board, c.move);
        ASSERT_FALSE(move.isNone()) << c.fen << ' ' << c.move;
        EXPECT_TRUE(seeAtLeast(*board, move, c.gain)) << c.fen << ' ' << c.move;
        EXPECT_FALSE(seeAtLeast(*board, move, c.gain + 1)) << c.fen << ' ' << c.move;
    }
}

// Every move of positions full of batteries and x-rays, at thresholds just
// either side of what the plain exchange gives.
TEST(StaticExchange, AgreesWithThePlainExchangeOnEveryMove) {
    const char* fens[] = {
        "r1bqk2r/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B1K2R w KQkq - 0 1",
        "3rr1k1/pp1q1ppp/2n1b3/3pP3/3Q4/2N1BB2/PP3PPP/3RR1K1 w - - 0 1",
        "2r2rk1/1b1q1ppp/p2bpn2/1p1p4/3P4/1PNBPN2/PB1Q1PPP/2RR2K1 b - - 0 1",
        "4k3/3q4/3r4/3r4/2B5/1B1R4/3R4/3QK3 w - - 0 1",
        "1k6/1b6/2q5/3p4/4B3/5Q2/6B1/K7 w - - 0 1",
        "r3k2r/1b2qppp/p1n1pn2/1pbp4/3P1B2/2PBPN2/PP1NQPPP/R4RK1 w kq - 0 1",
        // Kings that take last, or may not.
        "3rk3/3r4/8/8/8/8/3R4/3RK3 w - - 0 1",
        "r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 3 3",
        "2k5/2r5/8/2pK4/8/8/2R5/2R5 w - - 0 1",
    };
    for (const char* fen : fens) {
        auto board = testing::makeBoard(fen);
        const Board& b = *board;
        for (int i = b.firstMove[0]; i < b.firstMove[1]; ++i) {
            const Move move = b.moveStack[i];
            const int gain = plainExchange(b, move);
            EXPECT_TRUE(seeAtLeast(b, move, gain)) << fen << ' ' << move.moveText() << ' ' << gain;
            EXPECT_FALSE(seeAtLeast(b, move, gain + 1)) << fen << ' ' << move.moveText() << ' ' << gain;
        }
    }
}

}  // namespace
}  // namespace kestrova::strong
