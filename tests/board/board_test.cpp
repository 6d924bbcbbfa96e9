/*
 * Pins down the board's precomputed square tables, the state newGame leaves and the slot order of
 * PieceList. Squares run row by row from a8 = 0 to h1 = 63, so +8 is one row towards White and +1
 * one file towards h. The expected lists are compared in order, so a change in the order of
 * directions or slots fails here even when the same squares are present.
 */
#include "board/board.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/board_tables.h"
#include "support/positions.h"

namespace kestrova {
namespace {

using testing::listOf;
using testing::makeBoard;

// Copies a table row up to its -1 end mark, which has to be there for the loop to stop.
std::vector<int> ray(const int* entries) {
    std::vector<int> squares;
    for (; *entries != -1; ++entries) squares.push_back(*entries);
    return squares;
}

TEST(BoardTables, RaysAndStepsFollowTheirDirectionOrder) {
    auto board = makeBoard();
    const Board& b = *board;
    using V = std::vector<int>;
    // a8 and d5 rook rays: +8, -8, -1, +1.
    EXPECT_EQ(ray(b.rookRays[0][0]), (V{8, 16, 24, 32, 40, 48, 56}));
    // From the corner a8 the -8 and -1 directions leave the board at once, so their rays hold the
    // end mark alone.
    EXPECT_EQ(ray(b.rookRays[0][1]), V{});
    EXPECT_EQ(ray(b.rookRays[0][2]), V{});
    EXPECT_EQ(ray(b.rookRays[0][3]), (V{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ray(b.rookRays[27][0]), (V{35, 43, 51, 59}));
    EXPECT_EQ(ray(b.rookRays[27][1]), (V{19, 11, 3}));
    EXPECT_EQ(ray(b.rookRays[27][2]), (V{26, 25, 24}));
    EXPECT_EQ(ray(b.rookRays[27][3]), (V{28, 29, 30, 31}));
    // Bishop rays: +9, +7, -9, -7.
    EXPECT_EQ(ray(b.bishopRays[0][0]), (V{9, 18, 27, 36, 45, 54, 63}));
    EXPECT_EQ(ray(b.bishopRays[0][1]), V{});
    EXPECT_EQ(ray(b.bishopRays[63][2]), (V{54, 45, 36, 27, 18, 9, 0}));
    EXPECT_EQ(ray(b.knightSteps[0]), (V{10, 17}));
    // From d5 the offsets are +10, +17, -10, -17, -6, -15, +6, +15: 27 + 10 = 37, 27 + 17 = 44,
    // and so on.
    EXPECT_EQ(ray(b.knightSteps[27]), (V{37, 44, 17, 10, 21, 12, 33, 42}));
    EXPECT_EQ(ray(b.kingSteps[63]), (V{62, 55, 54}));
    EXPECT_EQ(ray(b.kingSteps[4]), (V{5, 3, 12, 13, 11}));
}

TEST(BoardTables, ReachTables) {
    auto board = makeBoard();
    EXPECT_TRUE(board->sameDiagonal[0][63]);
    EXPECT_FALSE(board->sameDiagonal[0][7]);
    EXPECT_TRUE(board->sameDiagonal[7][56]);
    EXPECT_TRUE(board->knightReach[0][17]);
    EXPECT_FALSE(board->knightReach[0][16]);
    EXPECT_TRUE(board->kingReach[0][9]);
    EXPECT_FALSE(board->kingReach[7][8]);  // h8 and a7 are not neighbours
    // A square never counts as reachable from itself.
    for (int s = 0; s < 64; ++s) {
        EXPECT_FALSE(board->kingReach[s][s] || board->knightReach[s][s] || board->sameDiagonal[s][s]);
    }
}

TEST(BoardTables, CastleMaskClearsTheRightsOfItsCorner) {
    // The mask of h1 removes bit 1 (15 to 14), a1 bit 2, h8 bit 4 and a8 bit 8. A king's square
    // removes both bits of its side: e1 leaves 12, e8 leaves 3. Other squares such as d5 keep all
    // four.
    EXPECT_EQ(15 & castleMask[63], 14);
    EXPECT_EQ(15 & castleMask[4], 3);
    EXPECT_EQ(15 & castleMask[0], 7);
    EXPECT_EQ(15 & castleMask[7], 11);
    EXPECT_EQ(15 & castleMask[56], 13);
    EXPECT_EQ(15 & castleMask[60], 12);
    EXPECT_EQ(15 & castleMask[27], 15);
}

TEST(NewGame, SetsUpTheInitialPosition) {
    auto board = makeBoard();
    for (int s = 0; s < 64; ++s) {
        // The first two rows, 0 to 15, are Black's and the last two, 48 to 63, White's.
        const int expected = s < 16 ? BLACK : s >= 48 ? WHITE : EMPTY;
        EXPECT_EQ(board->squareColor[s], expected) << s;
        if (expected == EMPTY) {
            EXPECT_EQ(board->squarePiece[s], EMPTY) << s;
        }
    }
    EXPECT_EQ(board->sideToMove, WHITE);
    EXPECT_EQ(board->otherSide, BLACK);
    EXPECT_EQ(board->castleRights, 15);
    EXPECT_EQ(board->epSquare, -1);
    EXPECT_EQ(board->halfmoveClock, 0);
    EXPECT_EQ(board->undoCount, 0);
    // Pawns are left out: two knights and two bishops at 300, two rooks at 500 and a queen at 1000
    // make 3200.
    EXPECT_EQ(board->rootMaterialWhite, 3200);
    EXPECT_EQ(board->rootMaterialBlack, 3200);
    using V = std::vector<int>;
    EXPECT_EQ(listOf(*board, WHITE, PAWN), (V{48, 49, 50, 51, 52, 53, 54, 55}));
    EXPECT_EQ(listOf(*board, WHITE, KNIGHT), (V{57, 62}));
    EXPECT_EQ(listOf(*board, WHITE, BISHOP), (V{58, 61}));
    EXPECT_EQ(listOf(*board, WHITE, ROOK), (V{56, 63}));
    EXPECT_EQ(listOf(*board, WHITE, QUEEN), (V{59}));
    EXPECT_EQ(listOf(*board, WHITE, KING), (V{60}));
    EXPECT_EQ(listOf(*board, BLACK, PAWN), (V{8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(listOf(*board, BLACK, ROOK), (V{0, 7}));
    EXPECT_EQ(listOf(*board, BLACK, KING), (V{4}));
}

// newGame does not reset these two flags, so a reused board carries them into the next game.
TEST(NewGame, KeepsCastledFlags) {
    auto board = makeBoard();
    board->whiteCastled = true;
    board->blackCastled = true;
    board->newGame();
    EXPECT_TRUE(board->whiteCastled);
    EXPECT_TRUE(board->blackCastled);
}

TEST(PieceList, RemoveRelocateAndAddKeepTheSlotOrderRules) {
    PieceList lists;
    lists.add(10, KNIGHT, WHITE);
    lists.add(20, KNIGHT, WHITE);
    lists.add(30, KNIGHT, WHITE);
    // The slots go from 10, 20, 30 to 30, 20.
    lists.remove(10, KNIGHT, WHITE);  // the last entry takes the slot
    EXPECT_EQ(lists.countOf(KNIGHT, WHITE), 2);
    EXPECT_EQ(lists.squareAt(0, KNIGHT, WHITE), 30);
    EXPECT_EQ(lists.squareAt(1, KNIGHT, WHITE), 20);
    lists.remove(20, KNIGHT, WHITE);  // removing the last entry
    EXPECT_EQ(lists.countOf(KNIGHT, WHITE), 1);
    EXPECT_EQ(lists.squareAt(0, KNIGHT, WHITE), 30);
    // Removing a square that is not listed must leave the counts alone, not drop the last entry or
    // go below zero.
    lists.remove(40, KNIGHT, WHITE);  // not in the list
    lists.remove(1, BISHOP, WHITE);   // empty list
    EXPECT_EQ(lists.countOf(KNIGHT, WHITE), 1);
    EXPECT_EQ(lists.countOf(BISHOP, WHITE), 0);
    lists.add(5, KNIGHT, WHITE);
    // The new square comes first, then the old one. The piece keeps its slot: 30, 5 becomes 7, 5.
    lists.relocate(7, 30, KNIGHT, WHITE);
    EXPECT_EQ(lists.squareAt(0, KNIGHT, WHITE), 7);
    EXPECT_EQ(lists.squareAt(1, KNIGHT, WHITE), 5);
}

}  // namespace
}  // namespace kestrova
