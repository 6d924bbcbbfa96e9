#include "book/book.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/board.h"
#include "support/board_checks.h"

namespace kestrova {
namespace {

std::vector<std::string> splitMoves(const std::string& text) {
    std::vector<std::string> moves;
    std::istringstream words(text);
    for (std::string word; words >> word;) moves.push_back(word);
    return moves;
}

// A fresh game position with its root moves listed.
std::unique_ptr<Board> startingBoard() {
    auto board = std::make_unique<Board>();
    board->newGame();
    board->searchPly = 0;
    board->generateMoves();
    return board;
}

// Plays one move given by its squares, as the driver does with typed moves.
::testing::AssertionResult playMove(Board& board, const std::string& text) {
    if (text.size() < 4) return ::testing::AssertionFailure() << "short move " << text;
    const int from = squareFromChars(text[0], text[1]);
    const int to = squareFromChars(text[2], text[3]);
    for (int i = 0; i < board.firstMove[1]; ++i) {
        const Move& move = board.moveStack[i];
        if (move.from != from || move.to != to) continue;
        if (!board.makeMove(move)) return ::testing::AssertionFailure() << "illegal " << text;
        board.searchPly = 0;
        board.generateMoves();
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "not generated " << text;
}

::testing::AssertionResult playMoves(Board& board, const std::string& moves) {
    for (const std::string& move : splitMoves(moves)) {
        auto played = playMove(board, move);
        if (!played) return played;
    }
    return ::testing::AssertionSuccess();
}

// What the "white" and "black" commands do to the Board.
void handMoveTo(Board& board, int side) {
    board.sideToMove = side;
    board.otherSide = side ^ 1;
    board.searchPly = 0;
    board.undoCount = 0;
    board.generateMoves();
}

// A book whose draws the test sets and counts.
struct ScriptedBook {
    double nextDraw = 0.0;
    int draws = 0;
    OpeningBook book{[this] {
        ++draws;
        return nextDraw;
    }};
};

using Runs = std::vector<std::pair<std::string, int>>;

// Probes once for every r in 0 .. total - 1 (u in the middle of its slot) and
// returns the answers as runs of equal moves, in draw order.
Runs drawEverySlot(Board& board, int total) {
    ScriptedBook scripted;
    Runs runs;
    std::vector<std::string_view> out;
    for (int k = 0; k < total; ++k) {
        scripted.nextDraw = (k + 0.5) / total;
        const Move move = scripted.book.probe(board, true, &out);
        const std::string text = move.isNone() ? "none" : move.moveText();
        if (runs.empty() || runs.back().first != text) runs.emplace_back(text, 0);
        ++runs.back().second;
    }
    EXPECT_EQ(scripted.draws, total);
    EXPECT_TRUE(out.empty());
    return runs;
}

TEST(BookLines, AreWellFormedAndReplayLegallyFromTheInitialPosition) {
    EXPECT_EQ(sizeof bookLines / sizeof bookLines[0], 386u);
    EXPECT_STREQ(bookLines[0], "g1f3 g8f6 c2c4 b7b6 g2g3");
    EXPECT_STREQ(bookLines[384], "g2g3");
    EXPECT_STREQ(bookLines[385], "a2a3 a6a");

    for (int i = 0; i < BOOK_LINE_COUNT - 1; ++i) {
        SCOPED_TRACE(std::string("line ") + std::to_string(i + 1) + ": " + bookLines[i]);
        const std::string line = bookLines[i];
        const std::vector<std::string> moves = splitMoves(line);
        ASSERT_GE(moves.size(), 1u);
        ASSERT_LE(moves.size(), 23u);
        std::string rejoined;
        for (const std::string& move : moves) {
            ASSERT_EQ(move.size(), 4u);
            ASSERT_TRUE(move[0] >= 'a' && move[0] <= 'h' && move[1] >= '1' && move[1] <= '8' &&
                        move[2] >= 'a' && move[2] <= 'h' && move[3] >= '1' && move[3] <= '8');
            rejoined += (rejoined.empty() ? "" : " ") + move;
        }
        ASSERT_EQ(rejoined, line);  // single spaces, nothing at either end
        auto board = startingBoard();
        ASSERT_TRUE(playMoves(*board, line));
    }
}

struct WeightCase {
    const char* name;
    const char* moves;
    int handTo;  // EMPTY: no "white"/"black" after the moves
    int total;
    Runs runs;   // in the order the lines first offer them
    friend void PrintTo(const WeightCase& c, std::ostream* os) { *os << c.name; }
};

class BookWeights : public ::testing::TestWithParam<WeightCase> {};

TEST_P(BookWeights, EachCandidateIsDrawnExactlyWeightTimes) {
    const WeightCase& c = GetParam();
    auto board = startingBoard();
    ASSERT_TRUE(playMoves(*board, c.moves));
    if (c.handTo != EMPTY) handMoveTo(*board, c.handTo);
    EXPECT_EQ(drawEverySlot(*board, c.total), c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, BookWeights,
    ::testing::Values(
        WeightCase{"FirstMove", "", EMPTY, 386,
                   {{"g1f3", 84}, {"c2c4", 53}, {"d2d4", 186}, {"e2e4", 61}, {"g2g3", 1},
                    {"a2a3", 1}}},
        WeightCase{"AfterE4", "e2e4", EMPTY, 61,
                   {{"g8f6", 1}, {"c7c6", 6}, {"c7c5", 27}, {"d7d6", 2}, {"d7d5", 1},
                    {"e7e6", 6}, {"e7e5", 17}, {"g7g6", 1}}},
        // The longest lines run to 23 moves; one move before the end is still book.
        WeightCase{"LongestLineBeforeItsLastMove",
                   "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 "
                   "c2c3 e8g8 h2h3 c6a5 b3c2 c7c5 d2d4 d8c7",
                   EMPTY, 1, {{"b1d2", 1}}},
        // "white" after 1. e4: the game text is empty again, but the e-pawn
        // has gone, so the lines that open with e2e4 offer nothing.
        WeightCase{"WhiteToMoveAgainAfterE4", "e2e4", WHITE, 325,
                   {{"g1f3", 84}, {"c2c4", 53}, {"d2d4", 186}, {"g2g3", 1}, {"a2a3", 1}}},
        // White is in check from h4: of the first moves only g2g3 is legal.
        WeightCase{"RefusedMovesAreSkipped", "f2f4 e7e5 a2a3 d8h4", WHITE, 1, {{"g2g3", 1}}}),
    [](const ::testing::TestParamInfo<WeightCase>& info) { return std::string(info.param.name); });

TEST(BookProbe, DrawsAtTheEdgesOfTheRangeStayInsideTheTable) {
    auto board = startingBoard();
    ScriptedBook scripted;
    std::vector<std::string_view> out;
    const std::pair<double, const char*> cases[] = {
        {0.0, "g1f3"},
        {std::nextafter(84.0 / 386, 0.0), "g1f3"},
        {84.0 / 386, "c2c4"},
        {std::nextafter(1.0, 0.0), "a2a3"},
        {1.0, "a2a3"},  // a source that strays to 1 still gets the last move
    };
    for (const auto& [u, expected] : cases) {
        scripted.nextDraw = u;
        EXPECT_EQ(scripted.book.probe(*board, true, &out).moveText(), expected) << "u = " << u;
    }
}

TEST(BookProbe, LineCutShortInsideTheNextMoveIsReportedAndGivesNothing) {
    auto board = startingBoard();
    ASSERT_TRUE(playMoves(*board, "a2a3"));
    ScriptedBook scripted;
    std::vector<std::string_view> out;
    EXPECT_TRUE(scripted.book.probe(*board, true, &out).isNone());
    EXPECT_EQ(out, std::vector<std::string_view>{"a2a3 a6a"});
    EXPECT_EQ(scripted.draws, 0);
}

struct SilentCase {
    const char* name;
    const char* moves;
    int handTo;
    bool useBook;
    friend void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }
};

class BookSilent : public ::testing::TestWithParam<SilentCase> {};

TEST_P(BookSilent, GivesNothingPrintsNothingAndDrawsNothing) {
    const SilentCase& c = GetParam();
    auto board = startingBoard();
    ASSERT_TRUE(playMoves(*board, c.moves));
    if (c.handTo != EMPTY) handMoveTo(*board, c.handTo);
    ScriptedBook scripted;
    std::vector<std::string_view> out;
    EXPECT_TRUE(scripted.book.probe(*board, c.useBook, &out).isNone());
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(scripted.draws, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, BookSilent,
    ::testing::Values(
        SilentCase{"BookSwitchedOff", "", EMPTY, false},
        SilentCase{"SwitchedOffInBook", "e2e4", EMPTY, false},
        SilentCase{"GameLeftTheBook", "e2e4 a7a5", EMPTY, true},
        SilentCase{"LeftBookThenBackOnALinesSquares", "g1f3 b8c6 f3g1 c6b8 d2d4", EMPTY, true},
        // The whole of a 23-move line: it ends exactly where the game stands.
        SilentCase{"LongestLinePlayedOut",
                   "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 "
                   "c2c3 e8g8 h2h3 c6a5 b3c2 c7c5 d2d4 d8c7 b1d2",
                   EMPTY, true},
        SilentCase{"TwentySixMoves",
                   "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 "
                   "f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 b1c3 b8c6",
                   EMPTY, true},
        // "black" in the initial position: every first move of the book is White's.
        SilentCase{"BlackToMoveAtTheStart", "", BLACK, true},
        // White is mated, so every first move that is generated is refused.
        SilentCase{"EveryCandidateRefused", "f2f3 e7e5 g2g4 d8h4", WHITE, true}),
    [](const ::testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

using testing::BoardSnapshot;
using testing::consistent;

// Every position on every line: the answer is a legal root move and the
// probe leaves the Board exactly as it found it, piece-list order and
// castled flags included (its legality test makes and takes back captures
// and castlings).
TEST(BookProbe, AnswersLegallyAndLeavesTheBoardAsItWasOnEveryLine) {
    ScriptedBook scripted;
    std::vector<std::string_view> out;
    int probes = 0;
    for (int i = 0; i < BOOK_LINE_COUNT - 1; ++i) {
        const std::vector<std::string> moves = splitMoves(bookLines[i]);
        auto board = startingBoard();
        for (std::size_t played = 0; played < moves.size(); ++played) {
            SCOPED_TRACE(std::string("line ") + std::to_string(i + 1) + " after " +
                         std::to_string(played) + " moves");
            scripted.nextDraw = static_cast<double>((i * 7 + played * 3) % 10) / 10;
            const BoardSnapshot before(*board);
            const Move answer = scripted.book.probe(*board, true, &out);
            ++probes;
            ASSERT_TRUE(BoardSnapshot(*board) == before);
            ASSERT_TRUE(consistent(*board));
            ASSERT_FALSE(answer.isNone());
            bool generated = false;
            for (int r = 0; r < board->firstMove[1]; ++r)
                generated = generated || (board->moveStack[r].from == answer.from &&
                                          board->moveStack[r].to == answer.to);
            ASSERT_TRUE(generated);
            ASSERT_TRUE(board->makeMove(answer));
            board->takeBack();
            ASSERT_TRUE(playMove(*board, moves[played]));
        }
    }
    EXPECT_EQ(scripted.draws, probes);
    EXPECT_TRUE(out.empty());
}

// The default book seeds itself from the clock: two books do not repeat
// each other, and their draws cover the main first moves.
TEST(BookProbe, ClockSeededBooksDrawIndependentlyFromTheBookMovesOnly) {
    auto board = startingBoard();
    OpeningBook first;
    OpeningBook second;
    std::vector<std::string_view> out;
    const std::set<std::string> firstMoves{"d2d4", "g1f3", "e2e4", "c2c4", "g2g3", "a2a3"};
    std::set<std::string> seen;
    std::string firstSequence, secondSequence;
    for (int k = 0; k < 400; ++k) {
        const std::string a = first.probe(*board, true, &out).moveText();
        const std::string b = second.probe(*board, true, &out).moveText();
        ASSERT_TRUE(firstMoves.count(a)) << a;
        ASSERT_TRUE(firstMoves.count(b)) << b;
        seen.insert(a);
        firstSequence += a;
        secondSequence += b;
    }
    EXPECT_NE(firstSequence, secondSequence);
    for (const char* move : {"d2d4", "g1f3", "e2e4", "c2c4"}) EXPECT_TRUE(seen.count(move)) << move;
}

}  // namespace
}  // namespace kestrova
