#include <gtest/gtest.h>

#include "search_fixture.h"

namespace kestrova::testing {
namespace {

// Black must push the h-pawn, then Rg8 mates.
constexpr const char* MATED_IN_ONE = "k7/P6p/1K6/8/8/8/8/6R1 b - - 0 1";

using AlphaBetaTest = SearchFixture;

TEST_F(AlphaBetaTest, MateScoresCountPliesFromTheRoot) {
    // Depth 1 finds the mate only because the checked child at depth 0 is
    // searched with all its moves.
    setPosition(BACK_RANK_MATE_IN_ONE);
    EXPECT_EQ(searchRoot(1), INFINITY_SCORE - 1);
    EXPECT_EQ(rootBest().moveText(), "a1a8");
    EXPECT_EQ(search->pvLength[0], 1);

    setPosition(MATED_IN_ONE);
    EXPECT_EQ(searchRoot(2), -INFINITY_SCORE + 2);
    EXPECT_EQ(search->pvTable[0][1].moveText(), "g1g8");

    setPosition(FOOLS_MATE);
    EXPECT_EQ(searchRoot(3), -INFINITY_SCORE);
    EXPECT_TRUE(rootBest().isNone());
}

TEST_F(AlphaBetaTest, StalemateScoresZeroAndLeavesNoMove) {
    setPosition(STALEMATE);
    EXPECT_EQ(searchRoot(2), 0);
    EXPECT_TRUE(rootBest().isNone());
    EXPECT_EQ(search->nodeCount, 1);
}

TEST_F(AlphaBetaTest, CheckExtendsDepthZeroToAFullWidthNode) {
    // Captures-only search would stand pat; the extended node sees the mate.
    setPosition(FOOLS_MATE);
    EXPECT_EQ(search->alphaBeta(0, INFINITY_SCORE, -INFINITY_SCORE), -INFINITY_SCORE);
    EXPECT_EQ(search->nodeCount, 1);

    // Not in check: depth 0 is the quiescence node itself.
    setPosition("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    const int standPat = board->evaluate();
    EXPECT_EQ(search->alphaBeta(0, INFINITY_SCORE, -INFINITY_SCORE), standPat);
    EXPECT_EQ(search->nodeCount, 1);
}

TEST_F(AlphaBetaTest, HistoryBonusIsTheDepthAfterExtension) {
    // The checked root at depth 1 is searched at depth 2; only Kxe2 raises
    // the lower bound there, and the child's moves are Black's.
    setPosition("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
    searchRoot(1);
    EXPECT_EQ(rootBest().moveText(), "e1e2");
    EXPECT_EQ(search->historyTable[60][52], 2);
    EXPECT_EQ(search->historyTable[60][59], 0);
    EXPECT_EQ(search->historyTable[60][61], 0);
}

TEST_F(AlphaBetaTest, KnightShuffleBelowTheRootIsADraw) {
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    playGameMove("g1f3");
    playGameMove("g8f6");
    playGameMove("f3g1");
    search->resetForSearch(*board);
    playSearchMove("f6g8");
    ASSERT_EQ(board->searchPly, 1);
    ASSERT_EQ(board->halfmoveClock, 4);
    search->followPv = false;
    EXPECT_EQ(search->alphaBeta(3, 500, -500), 0);
    EXPECT_EQ(search->nodeCount, 1);

    // The root itself is never a draw by repetition.
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    playGameMove("g1f3");
    playGameMove("g8f6");
    playGameMove("f3g1");
    playGameMove("f6g8");
    search->resetForSearch(*board);
    ASSERT_GT(board->repetitionCount(), 0);
    searchRoot(2);
    EXPECT_GT(search->nodeCount, 1);
    EXPECT_FALSE(rootBest().isNone());
}

TEST_F(AlphaBetaTest, NoRepetitionTestWithAHalfmoveClockOfThreeOrLess) {
    // The capture that starts the window resets the clock, so the squares
    // balance out after four moves while the clock is only 3.
    setPosition("rnbqkbnr/pppp1ppp/8/4p3/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 1");
    playGameMove("f3e5");
    playGameMove("b8c6");
    playGameMove("e5f3");
    search->resetForSearch(*board);
    playSearchMove("c6b8");
    ASSERT_EQ(board->halfmoveClock, 3);
    ASSERT_GT(board->repetitionCount(), 0);
    search->followPv = false;
    search->alphaBeta(1, INFINITY_SCORE, -INFINITY_SCORE);
    EXPECT_GT(search->nodeCount, 1);
}

TEST_F(AlphaBetaTest, FiftyMoveRuleIsTestedAfterTheMoves) {
    struct Case {
        const char* fen;
        int halfmoveClock;
        bool drawn;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1", 100, true},
        {"4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1", 99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfmoveClock);
        setPosition(c.fen);
        board->halfmoveClock = c.halfmoveClock;
        // Depth 1, so that the children are quiescence nodes, which never
        // look at the clock: only the root can make it a draw.
        const int score = searchRoot(1);
        if (c.drawn) {
            EXPECT_EQ(score, 0);
        } else {
            EXPECT_GT(score, 1000);
        }
        // The moves were searched either way, so a move is left to play.
        EXPECT_FALSE(rootBest().isNone());
    }

    // Mate outranks the fifty-move rule.
    setPosition(FOOLS_MATE);
    board->halfmoveClock = 120;
    EXPECT_EQ(searchRoot(1), -INFINITY_SCORE);
}

// Walks knights out and back, raising the ply with every move.
void shuffleKnights(SearchFixture& f, int plies, bool asGameMoves) {
    static const char* const cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < plies; ++i) {
        if (asGameMoves) {
            f.playGameMove(cycle[i % 4]);
        } else {
            f.playSearchMove(cycle[i % 4]);
        }
    }
}

TEST_F(AlphaBetaTest, PlyLimitReturnsTheStaticEvaluationOutsideTheWindow) {
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    search->resetForSearch(*board);
    shuffleKnights(*this, MAX_SEARCH_PLY, false);
    ASSERT_EQ(board->searchPly, MAX_SEARCH_PLY);
    board->halfmoveClock = 0;  // keep the repetition test out of the way
    search->followPv = false;
    const int staticScore = board->evaluate();

    EXPECT_EQ(search->alphaBeta(3, staticScore - 10, staticScore - 20), staticScore);
    EXPECT_EQ(search->quiesce(staticScore - 10, staticScore - 20), staticScore);
    EXPECT_EQ(search->quiesce(staticScore + 20, staticScore + 10), staticScore);
    EXPECT_EQ(search->nodeCount, 3);
    EXPECT_EQ(search->pvLength[MAX_SEARCH_PLY], MAX_SEARCH_PLY);
}

TEST_F(AlphaBetaTest, UndoLimitLeavesRoomForTheDeepestLineAtTheTopOfTheStack) {
    struct Case {
        int gameMoves;
        bool rootSearched;
    };
    // The limit counts the game's own moves too, but sits where only a game
    // longer than any the rules allow reaches it.
    for (const Case c : {Case{499, true}, Case{MAX_UNDO - 1, true}, Case{MAX_UNDO, false}}) {
        SCOPED_TRACE(c.gameMoves);
        setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        shuffleKnights(*this, c.gameMoves, true);
        // Clear the clock so that the children are not repetitions.
        board->halfmoveClock = 0;
        searchToDepth(2, false);
        EXPECT_EQ(rootBest().isNone(), !c.rootSearched);
        if (!c.rootSearched) {
            EXPECT_EQ(search->nodeCount, 2);
        }
        EXPECT_EQ(board->undoCount, c.gameMoves);
        EXPECT_EQ(board->searchPly, 0);
    }
}

TEST_F(AlphaBetaTest, QuiescenceStandsPatOrCaptures) {
    // No captures: the greater of the lower bound and the evaluation, also
    // for a side with no legal move at all.
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", STALEMATE}) {
        SCOPED_TRACE(fen);
        setPosition(fen);
        const int v = board->evaluate();
        EXPECT_EQ(search->quiesce(INFINITY_SCORE, -INFINITY_SCORE), v);
        EXPECT_EQ(search->quiesce(INFINITY_SCORE, v + 5), v + 5);
        // At or above the upper bound: the bound itself, nothing generated.
        const int marker = board->firstMove[0] + 7;
        board->firstMove[1] = marker;
        EXPECT_EQ(search->quiesce(v, v - 100), v);
        EXPECT_EQ(search->quiesce(v - 1, v - 100), v - 1);
        EXPECT_EQ(board->firstMove[1], marker);
    }

    // A hanging queen is taken; the line ends with the capture, since the
    // child stood pat.
    setPosition("4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1");
    const int before = board->evaluate();
    EXPECT_GT(search->quiesce(INFINITY_SCORE, -INFINITY_SCORE), before + 500);
    EXPECT_EQ(search->pvLength[0], 1);
    EXPECT_EQ(search->pvTable[0][0].moveText(), "d2d5");
}

}  // namespace
}  // namespace kestrova::testing
