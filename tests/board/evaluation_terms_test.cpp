// The evaluation term by term: the terms add up to what evaluate() returns,
// and each lands in its own line for its own colour.

#include "board/evaluation_terms.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "tools/bench_suite.h"
#include "board/board.h"
#include "board/fen.h"

namespace kestrova {
namespace {

// The Board as the engine evaluates it at the root: set up, moves listed
// (mobility comes from the last generation).
std::unique_ptr<Board> rootOf(const char* fen) {
    auto board = std::make_unique<Board>();
    board->newGame();
    EXPECT_TRUE(setupFromFen(fen, *board)) << fen;
    board->searchPly = 0;
    board->generateMoves();
    return board;
}

TEST(EvaluationTerms, AddUpToTheEvaluation) {
    const char* more[] = {
        // Castled kings, the castling rights kept, a dead draw, trading down.
        "r4rk1/pp3ppp/2n5/8/8/2N5/PP3PPP/2KR3R w - - 0 1",
        "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1",
        "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1",
        "4k3/pp6/8/8/8/8/PP6/R3K3 b - - 0 1",
    };
    int checked = 0;
    for (int i = 0; i < bench::benchPositionCount; ++i) {
        auto board = rootOf(bench::benchPositions[i].fen);
        const EvaluationTerms terms = evaluationTerms(*board);
        EXPECT_EQ(terms.total, board->evaluate()) << bench::benchPositions[i].fen;
        ++checked;
    }
    for (const char* fen : more) {
        auto board = rootOf(fen);
        EXPECT_EQ(evaluationTerms(*board).total, board->evaluate()) << fen;
        // From the other side's point of view too.
        board->sideToMove ^= 1;
        board->otherSide ^= 1;
        EXPECT_EQ(evaluationTerms(*board).total, board->evaluate()) << fen;
    }
    // After game moves, which change the castled flags and the root material.
    auto board = rootOf("r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 4 8");
    for (const char* text : {"e1g1", "e8c8", "c4e6", "d7e6"}) {
        bool played = false;
        for (int i = 0; i < board->firstMove[1] && !played; ++i) {
            if (board->moveStack[i].moveText() != text) continue;
            played = board->makeMove(board->moveStack[i]);
        }
        ASSERT_TRUE(played) << text;
        board->searchPly = 0;
        board->generateMoves();
        EXPECT_EQ(evaluationTerms(*board).total, board->evaluate()) << text;
        board->computeRootMaterial();
    }
    EXPECT_EQ(checked, bench::benchPositionCount);
}

TEST(EvaluationTerms, EachScoreGoesToItsTermAndColour) {
    using T = EvaluationTerms;
    // White's two bishops, Black's lone knight: the pair is White's alone;
    // nobody has pawns or rooks.
    auto pair = rootOf("4k3/8/8/3n4/8/8/8/2B1KB2 w - - 0 1");
    const EvaluationTerms p = evaluationTerms(*pair);
    EXPECT_EQ(p.terms[T::BISHOP_PAIR][WHITE], 20);
    EXPECT_EQ(p.terms[T::BISHOP_PAIR][BLACK], 0);
    EXPECT_EQ(p.terms[T::PAWN_STRUCTURE][WHITE], 0);
    EXPECT_EQ(p.terms[T::ROOKS][BLACK], 0);
    EXPECT_TRUE(p.endgame);

    // Doubled and isolated pawns for Black on an otherwise even board.
    auto doubled = rootOf("4k3/p7/p7/8/8/8/P7/4K3 w - - 0 1");
    const EvaluationTerms d = evaluationTerms(*doubled);
    EXPECT_LT(d.terms[T::PAWN_STRUCTURE][BLACK], d.terms[T::PAWN_STRUCTURE][WHITE]);
    EXPECT_EQ(d.terms[T::MATERIAL][BLACK] - d.terms[T::MATERIAL][WHITE], 100);

    // A bare bishop: the terms are shown, the total is a draw.
    auto dead = rootOf("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1");
    const EvaluationTerms z = evaluationTerms(*dead);
    EXPECT_TRUE(z.deadDraw);
    EXPECT_EQ(z.total, 0);
    EXPECT_GT(z.terms[T::MATERIAL][WHITE], z.terms[T::MATERIAL][BLACK]);
}

}  // namespace
}  // namespace kestrova
