#include "engine/game.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/board_checks.h"

namespace kestrova {
namespace {

std::size_t clockReads = 0;
std::int64_t countingClock() {
    ++clockReads;
    return 0;
}

struct NoReporter : SearchReporter {
    int iterations = 0;
    void iterationFinished(const IterationInfo&) override { ++iterations; }
};

struct GameTest : ::testing::Test {
    std::unique_ptr<Game> game = std::make_unique<Game>(std::make_unique<OpeningBook>([] { return 0.0; }));
    NoReporter reporter;

    GameTest() {
        clockReads = 0;
        game->search.clock = &countingClock;
    }
};

// The book is asked first on both paths; its move leaves the search alone
// and reads no clock.
TEST_F(GameTest, BookMoveIsChosenWithoutSearching) {
    for (int depth : {0, 3}) {
        game->newGame();
        game->maxDepth = depth;
        game->search.nodeCount = 12345;
        game->search.historyTable[1][2] = 7;
        const SearchResult chosen = game->chooseMove(reporter);
        EXPECT_TRUE(chosen.fromBook);
        EXPECT_EQ(chosen.bestMove.moveText(), "g1f3");  // the first candidate seen
        EXPECT_EQ(clockReads, 0u);
        EXPECT_EQ(reporter.iterations, 0);
        EXPECT_EQ(game->search.nodeCount, 12345);
        EXPECT_EQ(game->search.historyTable[1][2], 7);
    }
    // With the book off the search runs and reports.
    game->useBook = false;
    const SearchResult searched = game->chooseMove(reporter);
    EXPECT_FALSE(searched.fromBook);
    EXPECT_EQ(searched.depth, 3);
    EXPECT_EQ(reporter.iterations, 3);
    EXPECT_EQ(game->search.historyTable[1][2], 0);
    // Posting off: nothing reported.
    game->post = false;
    game->chooseMove(reporter);
    EXPECT_EQ(reporter.iterations, 3);
}

TEST_F(GameTest, NewGameForgetsThePredictionsAndTheControl) {
    game->clock.setLevel(40, 300000, 0);
    game->search.depthTimed[3] = true;
    game->clock.countMove();
    game->computerSide = WHITE;
    game->useBook = false;
    game->newGame();
    for (bool timed : game->search.depthTimed) EXPECT_FALSE(timed);
    EXPECT_EQ(game->clock.movesInControl, 0);
    EXPECT_EQ(game->clock.timeLeftMs, 300000);
    EXPECT_EQ(game->computerSide, BLACK);
    EXPECT_TRUE(game->useBook);

    game->search.depthTimed[3] = true;
    EXPECT_TRUE(game->setUp("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"));
    EXPECT_FALSE(game->search.depthTimed[3]);
    EXPECT_FALSE(game->useBook);
}

TEST_F(GameTest, MovesArePlayedCountedAndTakenBack) {
    game->newGame();
    game->clock.setLevel(2, 60000, 0);
    EXPECT_EQ(game->playMoveText("e2e4"), Game::MoveInput::PLAYED);
    EXPECT_EQ(game->playMoveText("e2e4"), Game::MoveInput::UNKNOWN);
    EXPECT_EQ(game->playMoveText("e7"), Game::MoveInput::UNKNOWN);
    // Squares off the board are no move; "i2" was once read as a1, the file
    // past h running into the next row.
    for (const char* text : {"a7a5", "a2a4", "h7h6"}) ASSERT_EQ(game->playMoveText(text), Game::MoveInput::PLAYED);
    for (const char* text : {"i2a3", "a1i3", "a0a3", "a9a3", "A1A3", "`1a3"}) {
        EXPECT_EQ(game->playMoveText(text), Game::MoveInput::UNKNOWN) << text;
    }
    EXPECT_EQ(game->playMoveText("a1a3"), Game::MoveInput::PLAYED);
    game->takeBack(4);
    EXPECT_EQ(game->clock.movesInControl, 0);  // only the engine's own moves count

    Move reply;
    for (int i = 0; i < game->board.firstMove[1]; ++i) {
        if (game->board.moveStack[i].moveText() == "e7e5") reply = game->board.moveStack[i];
    }
    ASSERT_FALSE(reply.isNone());
    EXPECT_TRUE(game->playEngineMove(reply));
    EXPECT_EQ(game->clock.movesInControl, 1);
    EXPECT_FALSE(game->playEngineMove(NO_MOVE));
    EXPECT_EQ(game->board.undoCount, 2);
    EXPECT_TRUE(testing::consistent(game->board));

    game->takeBack(3);  // more than were played: nothing
    EXPECT_EQ(game->board.undoCount, 2);
    game->takeBack(2);
    EXPECT_EQ(game->board.undoCount, 0);
    EXPECT_EQ(game->board.firstMove[1], 22);  // castling is listed from the rights
    EXPECT_TRUE(testing::consistent(game->board));
}

// A refused set-up: no move is chosen or played until a new game or an
// accepted position.
TEST_F(GameTest, RefusedPositionIsNeverPlayedFrom) {
    game->computerSide = WHITE;
    std::string_view complaint;
    EXPECT_FALSE(game->setUp("4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", &complaint));
    EXPECT_EQ(complaint, "more men than a game can have");
    EXPECT_TRUE(game->positionRefused());
    EXPECT_FALSE(game->enginesTurn());
    EXPECT_TRUE(game->chooseMove(reporter).bestMove.isNone());
    EXPECT_TRUE(game->chooseHint(reporter).bestMove.isNone());
    EXPECT_EQ(game->playMoveText("e2e4"), Game::MoveInput::ILLEGAL);
    EXPECT_EQ(game->playMoveText("xyzw"), Game::MoveInput::UNKNOWN);
    EXPECT_EQ(game->board.undoCount, 0);
    EXPECT_EQ(clockReads, 0u);

    EXPECT_TRUE(game->setUp("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"));
    EXPECT_FALSE(game->positionRefused());
    EXPECT_EQ(game->playMoveText("e2e4"), Game::MoveInput::PLAYED);
    game->setUp("");
    EXPECT_TRUE(game->positionRefused());
    game->newGame();
    EXPECT_FALSE(game->positionRefused());
}

// The level plays through the strong search whichever search is chosen,
// with a hash no larger than it needs; off again, the chosen one plays with
// the hash it was given.
TEST(LimitedGame, LevelPlaysTheStrongSearchWithASmallHash) {
    auto game = std::make_unique<Game>(std::make_unique<OpeningBook>([] { return 0.0; }));
    SearchSettings settings;
    settings.hashMb = 64;
    game->configureSearch(settings);
    constexpr std::size_t MB = 1024 * 1024;
    for (SearchKind kind : {SearchKind::CLASSIC, SearchKind::STRONG}) {
        game->setSearchKind(kind);
        game->limitStrength(true);
        EXPECT_EQ(&game->searcher(), game->limitedObject.get());
        EXPECT_LE(game->strongObject->table().bytes(), std::size_t{Game::LIMITED_HASH_MB} * MB);
        game->configureSearch(settings);
        EXPECT_LE(game->strongObject->table().bytes(), std::size_t{Game::LIMITED_HASH_MB} * MB);
        game->limitStrength(false);
        if (kind == SearchKind::STRONG) {
            EXPECT_EQ(&game->searcher(), game->strongObject.get());
            EXPECT_GT(game->strongObject->table().bytes(), std::size_t{Game::LIMITED_HASH_MB} * MB);
        } else {
            EXPECT_EQ(&game->searcher(), game->classicObject.get());
        }
    }
}

// A game of the engine against itself at a level, every search ended by the
// level's node budget alone.
std::vector<std::string> limitedGame(std::uint64_t seed, int elo) {
    auto game = std::make_unique<Game>(std::make_unique<OpeningBook>([] { return 0.0; }));
    SearchSettings small;
    small.hashMb = 1;
    game->configureSearch(small);
    game->newGame();
    game->useBook = false;
    game->limitStrength(true);
    game->setElo(elo);
    game->limitedObject->setSeed(seed);
    NoReporter reporter;
    SearchLimits limits;
    limits.infinite = true;
    std::vector<std::string> moves;
    for (int ply = 0; ply < 16 && game->result() == GameResult::NONE; ++ply) {
        const SearchResult chosen = game->searchPosition(limits, reporter);
        if (!game->playEngineMove(chosen.bestMove)) break;
        moves.push_back(chosen.bestMove.moveText());
    }
    return moves;
}

TEST(LimitedGame, FixedSeedGivesAFixedGame) {
    const std::vector<std::string> game = limitedGame(7, StrengthLevel::MIN_ELO);
    EXPECT_EQ(game.size(), 16u);
    EXPECT_EQ(limitedGame(7, StrengthLevel::MIN_ELO), game);
    EXPECT_NE(limitedGame(8, StrengthLevel::MIN_ELO), game);
}

}  // namespace
}  // namespace kestrova
