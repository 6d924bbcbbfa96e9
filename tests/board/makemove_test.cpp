#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "support/board_checks.h"
#include "support/positions.h"

namespace kestrova {
namespace {

using testing::findMove;
using testing::listOf;
using testing::makeBoard;
using testing::playMoves;
using V = std::vector<int>;

using testing::BoardSnapshot;
using testing::consistent;

// Every kind of move: made and taken back, the board agrees with itself and
// the take-back restores the position (a capture's victim goes to the end of
// its list, which the snapshot of the list order would show; these victims
// are alone in theirs).
TEST(MakeMove, EveryKindOfMoveKeepsTheBoardConsistent) {
    struct Case {
        const char* fen;
        const char* move;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1"},         // castling
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6"},             // en passant
        {"3rk3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7d8n"},             // capturing promotion
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q"},              // promotion
        {"4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1", "d2d5"},             // capture
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4"},  // double step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        auto board = makeBoard(c.fen);
        ASSERT_TRUE(consistent(*board));
        const BoardSnapshot before(*board);
        ASSERT_TRUE(board->makeMove(findMove(*board, c.move)));
        EXPECT_TRUE(consistent(*board));
        board->takeBack();
        EXPECT_TRUE(consistent(*board));
        EXPECT_TRUE(BoardSnapshot(*board).samePosition(before));
    }
}

TEST(MakeMove, CastlingLegality) {
    struct Case {
        const char* fen;
        const char* move;
        bool legal;
    };
    const Case cases[] = {
        {"4kr2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false},     // f1 attacked
        {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},     // only b1 attacked
        {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "e1c1", false},     // b1 occupied
        {"4k3/8/8/8/8/8/8/R3K1r1 w Q - 0 1", "e1c1", false},    // in check
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", true},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", true},
        {"r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", "e8g8", false},   // f8 attacked
        {"r3k2r/8/8/8/8/8/8/3RK3 b kq - 0 1", "e8c8", false},   // d8 attacked
    };
    for (const Case& c : cases) {
        auto board = makeBoard(c.fen);
        const Move move = findMove(*board, c.move);
        ASSERT_FALSE(move.isNone()) << c.fen;
        const BoardSnapshot before(*board);
        EXPECT_EQ(board->makeMove(move), c.legal) << c.fen;
        if (!c.legal) {
            EXPECT_TRUE(BoardSnapshot(*board).samePosition(before)) << c.fen;
        }
    }
}

TEST(MakeMove, CastlingMovesTheRookAndSetsBothCastledFlags) {
    auto board = makeBoard("1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    const BoardSnapshot before(*board);
    ASSERT_TRUE(board->makeMove(findMove(*board, "e1c1")));
    EXPECT_EQ(board->squarePiece[59], ROOK);
    EXPECT_EQ(board->squarePiece[58], KING);
    EXPECT_EQ(board->squarePiece[56], EMPTY);
    EXPECT_EQ(listOf(*board, WHITE, ROOK), (V{59}));
    EXPECT_EQ(board->castleRights, 0);
    EXPECT_TRUE(board->whiteCastled);
    EXPECT_TRUE(board->blackCastled);
    board->takeBack();
    EXPECT_TRUE(BoardSnapshot(*board).samePosition(before));
    EXPECT_FALSE(board->whiteCastled);
    EXPECT_FALSE(board->blackCastled);
}

TEST(MakeMove, EnPassantSquareAndHalfmoveClock) {
    auto board = makeBoard();
    ASSERT_TRUE(playMoves(*board, {"e2e4"}));
    EXPECT_EQ(board->epSquare, 44);
    ASSERT_TRUE(playMoves(*board, {"e7e5"}));
    EXPECT_EQ(board->epSquare, 20);
    ASSERT_TRUE(playMoves(*board, {"g1f3"}));
    EXPECT_EQ(board->epSquare, -1);
    EXPECT_EQ(board->halfmoveClock, 1);
    ASSERT_TRUE(playMoves(*board, {"b8c6"}));
    EXPECT_EQ(board->halfmoveClock, 2);
    ASSERT_TRUE(playMoves(*board, {"f3e5"}));  // capture
    EXPECT_EQ(board->halfmoveClock, 0);
    board->takeBack();
    EXPECT_EQ(board->halfmoveClock, 2);
}

TEST(MakeMove, EnPassantCaptureAndTakeBackAppendTheVictim) {
    auto board = makeBoard("4k3/2ppp3/8/4P3/8/8/8/4K3 b - - 0 1");
    ASSERT_TRUE(playMoves(*board, {"d7d5"}));
    EXPECT_EQ(listOf(*board, BLACK, PAWN), (V{10, 27, 12}));
    const BoardSnapshot before(*board);
    ASSERT_TRUE(board->makeMove(findMove(*board, "e5d6")));
    EXPECT_EQ(board->squarePiece[27], EMPTY);
    EXPECT_EQ(board->squareColor[27], EMPTY);
    EXPECT_EQ(board->squarePiece[19], PAWN);
    EXPECT_EQ(listOf(*board, BLACK, PAWN), (V{10, 12}));
    board->takeBack();
    EXPECT_EQ(board->squareColor[27], BLACK);
    EXPECT_EQ(board->squarePiece[19], EMPTY);
    EXPECT_EQ(listOf(*board, BLACK, PAWN), (V{10, 12, 27}));  // d-pawn at the end now
    EXPECT_EQ(board->epSquare, before.epSquare);
}

TEST(MakeMove, PromotionAndItsTakeBackUpdateTheLists) {
    auto board = makeBoard("4k3/1P6/8/8/8/8/P1P5/4K3 w - - 0 1");
    EXPECT_EQ(listOf(*board, WHITE, PAWN), (V{9, 48, 50}));
    ASSERT_TRUE(board->makeMove(findMove(*board, "b7b8r")));
    EXPECT_EQ(listOf(*board, WHITE, PAWN), (V{50, 48}));
    EXPECT_EQ(listOf(*board, WHITE, ROOK), (V{1}));
    EXPECT_EQ(board->squarePiece[1], ROOK);
    board->takeBack();
    EXPECT_EQ(listOf(*board, WHITE, PAWN), (V{50, 48, 9}));
    EXPECT_EQ(listOf(*board, WHITE, ROOK), V{});
    EXPECT_EQ(board->squarePiece[9], PAWN);
    EXPECT_EQ(board->squarePiece[1], EMPTY);
}

TEST(MakeMove, CaptureTakenBackPutsTheManAtTheEndOfItsList) {
    auto board = makeBoard("4k3/8/8/1n1n1n2/8/2N5/8/4K3 w - - 0 1");
    EXPECT_EQ(listOf(*board, BLACK, KNIGHT), (V{25, 27, 29}));
    ASSERT_TRUE(board->makeMove(findMove(*board, "c3b5")));
    EXPECT_EQ(listOf(*board, BLACK, KNIGHT), (V{29, 27}));
    board->takeBack();
    EXPECT_EQ(listOf(*board, BLACK, KNIGHT), (V{29, 27, 25}));
}

TEST(MakeMove, CastlingRightsFollowKingAndRookMoves) {
    auto board = makeBoard("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ASSERT_TRUE(playMoves(*board, {"h1h8"}));  // rook takes rook on its home square
    EXPECT_EQ(board->castleRights, 15 & ~CASTLE_WHITE_KINGSIDE & ~CASTLE_BLACK_KINGSIDE);
    ASSERT_TRUE(playMoves(*board, {"e8d7"}));
    EXPECT_EQ(board->castleRights, CASTLE_WHITE_QUEENSIDE);
}

TEST(MakeMove, IllegalMovesLeaveTheBoardUnchanged) {
    struct Case {
        const char* fen;
        const char* move;
    };
    const Case cases[] = {
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3"},  // pinned knight
        {"4k3/8/8/8/8/8/3r4/K7 w - - 0 1", "a1a2"},     // onto the rook's rank
        {"8/8/8/8/8/2k5/8/K7 w - - 0 1", "a1b2"},       // next to the enemy king
    };
    for (const Case& c : cases) {
        auto board = makeBoard(c.fen);
        const Move move = findMove(*board, c.move);
        ASSERT_FALSE(move.isNone()) << c.move;
        const BoardSnapshot before(*board);
        EXPECT_FALSE(board->makeMove(move)) << c.move;
        EXPECT_TRUE(BoardSnapshot(*board).samePosition(before)) << c.move;
    }
}

TEST(MakeMove, CheckIsWorkedOutAgainWhenTheSideIsSwitchedByHand) {
    // h1h8 checks the black king. The move goes to White and then to Black by
    // hand, each time at undo count 0 as "white" and "black" leave it: Black
    // is in check now although White, a moment ago at the same count, was
    // not, so a black move that ignores the check is refused.
    auto board = makeBoard("4k3/8/8/8/8/8/p7/4K2R w - - 0 1");
    ASSERT_TRUE(playMoves(*board, {"h1h8"}));
    for (int side : {WHITE, BLACK}) {
        board->sideToMove = side;
        board->otherSide = side ^ 1;
        board->searchPly = 0;
        board->undoCount = 0;
        board->generateMoves();
    }
    const Move ignoresCheck = findMove(*board, "a2a1q");
    ASSERT_FALSE(ignoresCheck.isNone());
    EXPECT_FALSE(board->makeMove(ignoresCheck));
    const Move stepsAside = findMove(*board, "e8e7");
    ASSERT_FALSE(stepsAside.isNone());
    EXPECT_TRUE(board->makeMove(stepsAside));
}

TEST(MakeMove, RefusesMovesThePositionModelHasNoRoomFor) {
    // After the side to move is switched by hand (as "white" and "black" do),
    // a king can stand en prise and an en-passant square can be stale.
    auto board = makeBoard("4k3/8/8/8/8/8/8/4KR2 w - - 0 1");
    ASSERT_TRUE(playMoves(*board, {"f1f2"}));
    board->sideToMove = WHITE;
    board->otherSide = BLACK;
    ASSERT_TRUE(playMoves(*board, {"f2e2"}));  // now checks the black king
    board->sideToMove = WHITE;
    board->otherSide = BLACK;
    board->generateMoves();
    const Move kingCapture = findMove(*board, "e2e8");
    ASSERT_FALSE(kingCapture.isNone());
    const BoardSnapshot before(*board);
    EXPECT_FALSE(board->makeMove(kingCapture));
    EXPECT_TRUE(BoardSnapshot(*board).samePosition(before));

    // White's own double step leaves d3 as the en-passant square; handing the
    // move back to White lists c2xd3, whose victim square d2 is empty.
    board = makeBoard("4k3/8/8/8/8/8/2PP4/4K3 w - - 0 1");
    ASSERT_TRUE(playMoves(*board, {"d2d4"}));
    board->sideToMove = WHITE;
    board->otherSide = BLACK;
    board->generateMoves();
    const Move staleEp = findMove(*board, "c2d3");
    ASSERT_FALSE(staleEp.isNone());
    EXPECT_EQ(staleEp.flags, MOVE_PAWN | MOVE_EN_PASSANT | MOVE_CAPTURE);
    const BoardSnapshot beforeEp(*board);
    EXPECT_FALSE(board->makeMove(staleEp));
    EXPECT_TRUE(BoardSnapshot(*board).samePosition(beforeEp));
}

TEST(IsAttacked, EachKindOfAttacker) {
    auto board = makeBoard("4k3/8/8/3p4/8/1N6/8/B3K2R w - - 0 1");
    EXPECT_TRUE(board->isAttacked(WHITE, 28));   // bishop a1 to e5
    EXPECT_TRUE(board->isAttacked(WHITE, 31));   // rook h1 up the h-file to h5
    EXPECT_FALSE(board->isAttacked(WHITE, 57));  // rook h1 to b1 is blocked by the king on e1
    EXPECT_TRUE(board->isAttacked(WHITE, 24));   // knight b3 to a5
    EXPECT_TRUE(board->isAttacked(BLACK, 34));   // pawn d5 to c4
    EXPECT_TRUE(board->isAttacked(BLACK, 36));   // pawn d5 to e4
    EXPECT_FALSE(board->isAttacked(BLACK, 35));  // not straight ahead
    EXPECT_TRUE(board->isAttacked(BLACK, 3));    // king e8 to d8
}

}  // namespace
}  // namespace kestrova
