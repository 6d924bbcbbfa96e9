// The static exchange count on hand-made positions: what the exchange on the
// target square wins, tested at thresholds on either side of it.

#include <gtest/gtest.h>

#include "search/strong/see.h"
#include "support/positions.h"

namespace kestrova::strong {
namespace {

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
        // the first: the x-ray wins it back.
        {"3rk3/3r4/8/8/8/8/3R4/3RK3 w - - 0 1", "d2d7", 500},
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

}  // namespace
}  // namespace kestrova::strong
