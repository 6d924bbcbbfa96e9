/*
 * Pins down the lists that generateMoves and generateCaptures write to the board's moveStack:
 * which moves appear, in what order, and with what flags, scores and mobility. The first tests set
 * up a position with makeBoard and compare exact results, reading the moves of ply n from the
 * range firstMove[n] up to firstMove[n + 1]. The lists are pseudo-legal, so a listed move may
 * still be refused by makeMove. The last test walks small move trees and compares both generators
 * with a separate reference generator at every node reached.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/movegen_reference.h"
#include "support/positions.h"

namespace kestrova {
namespace {

using testing::makeBoard;
using testing::moveTexts;
using V = std::vector<std::string>;

// Twenty of these moves can be played. The two castling moves are listed from the rights alone,
// although pieces stand between king and rook; makeMove is what refuses them.
TEST(GenerateMoves, InitialPositionListsTwentyTwoMovesInOrder) {
    auto board = makeBoard();
    EXPECT_EQ(moveTexts(*board), (V{"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4",
                                    "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4",
                                    "b1a3", "b1c3", "g1f3", "g1h3", "e1g1", "e1c1"}));
    EXPECT_EQ(board->mobility[WHITE], 0);
    EXPECT_EQ(board->mobility[BLACK], 0);
    EXPECT_EQ(board->moveStack[20].flags, MOVE_CASTLE);
    EXPECT_EQ(board->moveStack[1].flags, MOVE_PAWN | MOVE_PAWN_DOUBLE);
}

TEST(GenerateMoves, QuietMovesTakeTheirHistoryScore) {
    auto board = makeBoard();
    HistoryTable history = {};
    // Squares count from a8 = 0 along the rows to h1 = 63, so e2 is 52 and e4 is 36. The move is
    // entry 9 of the initial list, after two moves for each of the a- to d-pawns and e2e3.
    history[52][36] = 77;  // e2e4
    history[60][62] = 5;   // e1g1
    board->generateMoves(history);
    EXPECT_EQ(board->moveStack[9].score, 77);
    EXPECT_EQ(board->moveStack[20].score, 5);
    EXPECT_EQ(board->moveStack[0].score, 0);
    // Without the search's table every quiet move scores 0.
    board->generateMoves();
    EXPECT_EQ(board->moveStack[9].score, 0);
}

TEST(GenerateMoves, PromotionsComeInKnightBishopRookQueenOrder) {
    auto board = makeBoard("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    const V texts = moveTexts(*board);
    ASSERT_GE(texts.size(), 8u);
    EXPECT_EQ(V(texts.begin(), texts.begin() + 8),
              (V{"b7a8n", "b7a8b", "b7a8r", "b7a8q", "b7b8n", "b7b8b", "b7b8r", "b7b8q"}));
    // The score is 100000 plus the value of the new man, for example 100900 for a queen. Taking
    // the rook on a8 adds nothing, so both groups of four share the same scores.
    const int expectedScores[4] = {100300, 100300, 100500, 100900};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(board->moveStack[i].flags, i < 4 ? 49 : 48);
        EXPECT_EQ(board->moveStack[i].promote, i % 4 + 1);
        EXPECT_EQ(board->moveStack[i].score, expectedScores[i % 4]);
    }

    // The capture list also holds the quiet promotion b7b8q, but no promotion to a lesser man.
    board->generateCaptures();
    EXPECT_EQ(moveTexts(*board), (V{"b7a8q", "b7b8q"}));
    EXPECT_EQ(board->moveStack[0].flags, 49);
    EXPECT_EQ(board->moveStack[1].flags, 48);
    EXPECT_EQ(board->moveStack[1].score, 100900);
}

TEST(GenerateMoves, CaptureScoresPreferTheBigVictimAndTheSmallAttacker) {
    // White pawn b4 and queen d3 can both take; black queen a5, pawn d5... see list.
    auto board = makeBoard("4k3/8/8/q2p4/1P6/3Q4/8/4K3 w - - 0 1");
    board->generateCaptures();
    const V texts = moveTexts(*board);
    EXPECT_EQ(texts, (V{"b4a5", "d3d5"}));
    // Ten times the victim's value less the attacker's, on top of 100000: pawn takes queen gives
    // 100000 + 9000 - 100 = 108900, queen takes pawn 100100.
    EXPECT_EQ(board->moveStack[0].score, 99900 + 9000);
    EXPECT_EQ(board->moveStack[1].score, 100000 + 1000 - 900);
    EXPECT_EQ(board->moveStack[0].flags, MOVE_PAWN | MOVE_CAPTURE);
    EXPECT_EQ(board->moveStack[1].flags, MOVE_CAPTURE);
    // The queen has quiet moves and a capture here, yet generateCaptures leaves mobility at 0;
    // only the full generation counts it.
    EXPECT_EQ(board->mobility[WHITE], 0);
}

TEST(GenerateMoves, InitialPositionHasNoCaptures) {
    auto board = makeBoard();
    board->generateCaptures();
    EXPECT_EQ(board->firstMove[1], board->firstMove[0]);
}

TEST(GenerateMoves, EnPassantCandidatesInOrder) {
    struct Case {
        const char* fen;
        V expected;
    };
    // For g3 (46) Black's candidates stand on 46 - 9 = 37 (f4) and 46 - 7 = 39 (h4). For a6 (16)
    // the square 16 + 7 = 23 is h6, across the board's edge, so it must not count as a neighbour.
    const Case cases[] = {
        // Black h4 takes on g3; f4 is empty and gives nothing.
        {"4k3/8/8/8/6Pp/8/8/4K3 b - g3 0 1", V{"h4g3"}},
        // Both neighbours: the e - 9 pawn comes first.
        {"4k3/8/8/8/5pPp/8/8/4K3 b - g3 0 1", V{"f4g3", "h4g3"}},
        // a-file square: only the e + 9 pawn for White.
        {"4k3/8/8/pP6/8/8/8/4K3 w - a6 0 1", V{"b5a6"}},
    };
    for (const Case& c : cases) {
        auto board = makeBoard(c.fen);
        V ep;
        for (int i = 0; i < board->firstMove[1]; ++i) {
            if (board->moveStack[i].flags == (MOVE_PAWN | MOVE_EN_PASSANT | MOVE_CAPTURE)) {
                ep.push_back(board->moveStack[i].moveText());
            }
        }
        EXPECT_EQ(ep, c.expected) << c.fen;
        board->generateCaptures();
        EXPECT_EQ(moveTexts(*board), c.expected) << c.fen;
    }
}

TEST(GenerateMoves, MobilityCountsBishopAndQueenMovesOfTheMover) {
    auto board = makeBoard("k7/8/8/8/3Q4/8/8/7K w - - 0 1");
    EXPECT_EQ(board->mobility[WHITE], 27);
    EXPECT_EQ(board->mobility[BLACK], 0);
    // Rook moves do not count towards mobility, however open the board.
    board = makeBoard("k7/8/8/8/3R4/8/8/7K w - - 0 1");
    EXPECT_EQ(board->mobility[WHITE], 0);
    EXPECT_EQ(board->mobility[BLACK], 0);
    board = makeBoard("k7/8/8/8/3b4/8/8/7K b - - 0 1");
    EXPECT_EQ(board->mobility[BLACK], 13);
}

TEST(GenerateMoves, OrderIsPawnsRooksBishopsKnightsKingQueensThenCastling) {
    auto board = makeBoard("4k3/8/8/8/8/8/P7/QNB1K2R w K - 0 1");
    const V texts = moveTexts(*board);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "a2a3");
    EXPECT_EQ(texts[2], "h1h2");          // rook after the pawn's two moves
    EXPECT_EQ(texts.back(), "e1g1");      // castling last
    // The queen's moves come after the king's.
    std::size_t lastKing = 0, firstQueen = texts.size();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Castling also starts with e1 but is listed after the queen's moves, so it is kept out of
        // the king's range.
        if (texts[i].rfind("e1", 0) == 0 && texts[i] != "e1g1") lastKing = i;
        if (texts[i].rfind("a1", 0) == 0 && firstQueen == texts.size()) firstQueen = i;
    }
    EXPECT_LT(lastKing, firstQueen);
}

}  // namespace
}  // namespace kestrova

namespace kestrova {
namespace {

// At every node of perft walks, both generators give byte for byte the
// lists (and the mobility) of the plain square-by-square reference, with
// quiet moves scored from a history table full of distinct values.
void compareWithReference(Board& board, const HistoryTable& history, int depth) {
    const int ply = board.searchPly;
    Move reference[MAX_MOVES_PER_PLY];
    int mobility = -1;
    // The full generation must come second: it overwrites the captures at this ply, and the walk
    // below plays what is left on the stack.
    for (const bool captures : {true, false}) {
        if (captures) {
            board.generateCaptures(history);
        } else {
            board.generateMoves(history);
        }
        const int count = referenceMoves(board, history, captures, reference, mobility);
        const int first = board.firstMove[ply];
        ASSERT_EQ(board.firstMove[ply + 1] - first, count) << (captures ? "captures" : "all moves");
        for (int i = 0; i < count; ++i) {
            const Move& made = board.moveStack[first + i];
            ASSERT_TRUE(made.from == reference[i].from && made.to == reference[i].to &&
                        made.promote == reference[i].promote && made.flags == reference[i].flags &&
                        made.score == reference[i].score)
                << i << ": " << made.moveText() << " against " << reference[i].moveText();
        }
        ASSERT_EQ(board.mobility[board.sideToMove], mobility);
    }
    if (depth == 0) return;
    for (int i = board.firstMove[ply]; i < board.firstMove[ply + 1]; ++i) {
        // A refused move leaves the board unchanged, so it must not be followed by takeBack.
        if (!board.makeMove(board.moveStack[i])) continue;
        compareWithReference(board, history, depth - 1);
        board.takeBack();
        // A failed ASSERT leaves only the call it stands in, so every level has to check and
        // return, after its own takeBack.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(GenerateMoves, MatchesTheReferenceAlongPerftWalks) {
    static HistoryTable history;
    for (int from = 0; from < 64; ++from) {
        // The two factors differ so that swapped indices show up: e2e4 gets (6812 + 2556) % 997 =
        // 395, while [36][52] holds 432.
        for (int to = 0; to < 64; ++to) history[from][to] = (from * 131 + to * 71) % 997;
    }
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    };
    for (const char* fen : fens) {
        auto board = makeBoard(fen);
        // Depth 2 compares the root, the positions after one move and those after two.
        compareWithReference(*board, history, 2);
        if (::testing::Test::HasFatalFailure()) FAIL() << fen;
    }
}

}  // namespace
}  // namespace kestrova
