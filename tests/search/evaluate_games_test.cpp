// The search's evaluation against the from-scratch one at every position of
// self-played games and of a short walk from each of them.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "board/board.h"
#include "search/search.h"
#include "support/evaluation_walk.h"

namespace kestrova {
namespace {

using testing::lineOf;
using testing::load;
using testing::Walk;
using testing::walkTree;

TEST(FastEvaluation, EqualsTheFromScratchScoreInSelfPlayedGames) {
    // The second start lets both sides castle on either wing at once. In the last, White's a, b
    // and c pawns face no pawn on their files, nor do Black's f, g and h pawns, so promotions are
    // within reach.
    constexpr const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 4 8",
        "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
        "6k1/5ppp/8/8/8/8/PPP5/1K6 w - - 0 1",
    };
    std::ostringstream discard;
    auto search = std::make_unique<Search>(discard);
    auto board = std::make_unique<Board>();
    // One tally serves all four games, so a mismatch in an early game also fails the check after
    // each later one.
    Walk walk;
    for (const char* fen : starts) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(load(*board, fen));
        for (int plies = 0; plies < 80; ++plies) {
            board->searchPly = 0;
            walkTree(*board, 1, walk);
            search->searchToDepth(*board, 3, false);
            const Move best = search->bestMove();
            // Mate and stalemate leave no move to make, so this test must come before makeMove; a
            // clock of 100 plies is fifty moves by each side.
            if (best.isNone() || board->halfmoveClock >= 100) break;
            board->searchPly = 0;
            ASSERT_TRUE(board->makeMove(best)) << lineOf(*board) << best.moveText();
            board->searchPly = 0;
            // The move played makes a new root, so its material is computed afresh before the next
            // walk and search.
            board->computeRootMaterial();
            walk.castles += (best.flags & MOVE_CASTLE) != 0;
            walk.enPassants += (best.flags & MOVE_EN_PASSANT) != 0;
            walk.promotions += (best.flags & MOVE_PROMOTION) != 0;
        }
        EXPECT_EQ(walk.mismatches, 0) << walk.firstMismatch;
    }
    // Without these floors, games that ended early or never castled or promoted would pass with
    // little compared.
    EXPECT_GT(walk.positions, 200);
    EXPECT_GT(walk.castles, 0);
    EXPECT_GT(walk.promotions, 0);
}

}  // namespace
}  // namespace kestrova
