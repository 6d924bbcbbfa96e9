// Game-end announcements after a move of the game.

#include "engine/result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/positions.h"

namespace kestrova::testing {
namespace {

// What the game does after each of its moves, returning how it then stands.
GameResult playAndCheck(Board& board, std::string_view text) {
    const Move move = findMove(board, text);
    EXPECT_FALSE(move.isNone()) << text;
    EXPECT_TRUE(board.makeMove(move)) << text;
    board.searchPly = 0;
    board.generateMoves();
    board.computeRootMaterial();
    return gameResult(board);
}

GameResult check(Board& board) { return gameResult(board); }

constexpr GameResult NONE = GameResult::NONE;
constexpr GameResult WHITE_MATED = GameResult::WHITE_MATED;
constexpr GameResult BLACK_MATED = GameResult::BLACK_MATED;
constexpr GameResult STALEMATE = GameResult::STALEMATE;
constexpr GameResult REPETITION = GameResult::REPETITION;
constexpr GameResult FIFTY_MOVES = GameResult::FIFTY_MOVES;
constexpr GameResult NO_MATERIAL = GameResult::INSUFFICIENT_MATERIAL;

TEST(GameResult, MatesAreAnnouncedForTheMatedSide) {
    auto board = makeBoard();
    EXPECT_EQ(playAndCheck(*board, "f2f3"), NONE);
    EXPECT_EQ(playAndCheck(*board, "e7e5"), NONE);
    EXPECT_EQ(playAndCheck(*board, "g2g4"), NONE);
    EXPECT_EQ(playAndCheck(*board, "d8h4"), WHITE_MATED);

    auto backRank = makeBoard("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    EXPECT_EQ(playAndCheck(*backRank, "a1a8"), BLACK_MATED);
}

// The king's triangle brings the men back to their squares after five plies
// with the other side to move: no repetition for the keys. Two shuffles back
// and forth make the third occurrence.
TEST(GameResult, RepetitionByKeysNeedsTheSameSideToMoveAndComesOnTheThirdTime) {
    auto keys = makeBoard("8/p7/4k3/7b/8/1K6/P7/8 w - - 0 1");
    int startSquares[64];
    std::memcpy(startSquares, keys->squarePiece, sizeof startSquares);
    const std::vector<std::string> triangles = {"b3b4", "h5g6", "b4a4", "g6h5", "a4b3", "h5g6", "b3b4", "g6h5",
                                                "b4a4", "h5g6", "a4b3", "g6h5", "b3b4", "h5g6", "b4a4"};
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const Move m = findMove(*keys, triangles[i]);
        ASSERT_TRUE(keys->makeMove(m));
        keys->searchPly = 0;
        keys->generateMoves();
        if (i == 4) {
            EXPECT_EQ(std::memcmp(startSquares, keys->squarePiece, sizeof startSquares), 0);
        }
        EXPECT_EQ(gameResult(*keys, RepetitionRule::KEYS), NONE) << triangles[i];
    }

    auto shuffle = makeBoard("8/p7/4k3/7b/8/1K6/P7/8 w - - 0 1");
    const std::vector<std::string> moves = {"b3b4", "h5g6", "b4b3", "g6h5", "b3b4", "h5g6", "b4b3"};
    for (const std::string& move : moves) {
        const Move m = findMove(*shuffle, move);
        ASSERT_TRUE(shuffle->makeMove(m));
        shuffle->searchPly = 0;
        shuffle->generateMoves();
        EXPECT_EQ(gameResult(*shuffle, RepetitionRule::KEYS), NONE) << move;
    }
    // The start position with White to move, for the third time.
    const Move last = findMove(*shuffle, "g6h5");
    ASSERT_TRUE(shuffle->makeMove(last));
    shuffle->searchPly = 0;
    shuffle->generateMoves();
    EXPECT_EQ(gameResult(*shuffle, RepetitionRule::KEYS), REPETITION);
}

TEST(GameResult, CheckWithAnEscapeIsNoMate) {
    auto board = makeBoard("6k1/5pp1/8/8/8/8/8/R5K1 w - - 0 1");
    EXPECT_EQ(playAndCheck(*board, "a1a8"), NONE);
}

TEST(GameResult, StalemateComesBeforeInsufficientMaterial) {
    auto queen = makeBoard("7k/8/6K1/8/8/8/8/5Q2 w - - 0 1");
    EXPECT_EQ(playAndCheck(*queen, "f1f7"), STALEMATE);
    // King and bishop against king is also no mating material.
    auto bishop = makeBoard("k7/8/1K6/8/8/8/8/6B1 w - - 0 1");
    EXPECT_EQ(playAndCheck(*bishop, "g1h2"), STALEMATE);
}

TEST(GameResult, CheckLeavesThePositionAsItFoundIt) {
    auto board = makeBoard("r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq d6 0 1");
    auto reference = makeBoard("r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq d6 0 1");
    EXPECT_EQ(check(*board), NONE);
    EXPECT_EQ(std::memcmp(board->squarePiece, reference->squarePiece, sizeof board->squarePiece), 0);
    EXPECT_EQ(std::memcmp(board->squareColor, reference->squareColor, sizeof board->squareColor), 0);
    EXPECT_EQ(board->castleRights, reference->castleRights);
    EXPECT_EQ(board->epSquare, reference->epSquare);
    EXPECT_EQ(board->undoCount, 0);
    EXPECT_EQ(board->searchPly, 0);
    EXPECT_EQ(moveTexts(*board), moveTexts(*reference));
}

// The position after each knight cycle repeats the start; only its fourth
// appearance is announced, and no move before it says anything.
TEST(GameResult, RepetitionIsAnnouncedOnTheFourthOccurrence) {
    auto board = makeBoard();
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int round = 1; round <= 3; ++round) {
        for (int i = 0; i < 4; ++i) {
            const bool last = round == 3 && i == 3;
            EXPECT_EQ(playAndCheck(*board, cycle[i]), last ? REPETITION : NONE) << round << " " << cycle[i];
        }
        EXPECT_EQ(board->repetitionCount(), round);
    }
    // Nothing records the announcement: each of the next three moves brings
    // its own position back for the fourth time and is announced as well.
    // The start position's fifth appearance counts 4, which is not 3.
    EXPECT_EQ(playAndCheck(*board, "g1f3"), REPETITION);
    EXPECT_EQ(playAndCheck(*board, "g8f6"), REPETITION);
    EXPECT_EQ(playAndCheck(*board, "f3g1"), REPETITION);
    EXPECT_EQ(playAndCheck(*board, "f6g8"), NONE);
    EXPECT_EQ(board->repetitionCount(), 4);
}

TEST(GameResult, RepetitionOutranksTheFiftyMoveRule) {
    auto board = makeBoard();
    const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"};
    for (const char* move : moves) playAndCheck(*board, move);
    // Eleven reversible moves: the count is 2, so a clock of 100 is the
    // fifty-move case ...
    board->halfmoveClock = 100;
    EXPECT_EQ(check(*board), FIFTY_MOVES);
    board->halfmoveClock = 99;
    EXPECT_EQ(check(*board), NONE);
    // ... and the twelfth move, which also repeats the position a fourth
    // time, is a repetition first.
    board->halfmoveClock = 11;
    EXPECT_EQ(playAndCheck(*board, "f6g8"), REPETITION);
    board->halfmoveClock = 120;
    EXPECT_EQ(check(*board), REPETITION);
}

TEST(GameResult, FiftyMoveRuleNeedsALegalMove) {
    auto board = makeBoard("7k/8/6K1/8/8/8/8/5Q2 w - - 0 1");
    board->halfmoveClock = 150;
    EXPECT_EQ(check(*board), FIFTY_MOVES);
    EXPECT_EQ(playAndCheck(*board, "f1f7"), STALEMATE);
}

TEST(GameResult, InsufficientMaterial) {
    struct Case {
        const char* fen;
        bool insufficient;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", true},
        {"1n2k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", false},
        {"1nb1k3/8/8/8/8/8/8/4K3 b - - 0 1", false},
        {"2b1k3/8/8/8/8/8/8/1N2K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", false},
        {"1n2k1n1/8/8/8/8/8/8/4K3 w - - 0 1", false},
        {"1n2k3/8/8/8/8/8/8/1N2K3 w - - 0 1", false},
        // Both bishops on light squares (c8 and f1), then on dark (f8, c1),
        // then one of each.
        {"2b1k3/8/8/8/8/8/8/4KB2 w - - 0 1", true},
        {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
        {"2b1k3/8/8/8/8/8/8/2B1K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
        {"4k3/4p3/8/8/8/8/8/1N2K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", false},
    };
    for (const Case& c : cases) {
        auto board = makeBoard(c.fen);
        EXPECT_EQ(check(*board), c.insufficient ? NO_MATERIAL : NONE) << c.fen;
    }
}

TEST(GameResult, CaptureToBareKingsIsAnnounced) {
    auto board = makeBoard("4k3/8/8/8/8/8/4q3/4K3 w - - 0 1");
    EXPECT_EQ(playAndCheck(*board, "e1e2"), NO_MATERIAL);
}

}  // namespace
}  // namespace kestrova::testing
