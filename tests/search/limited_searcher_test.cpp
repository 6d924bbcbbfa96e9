// The level below full strength: its budget and spread, which lines the
// choice may take, the seed, and what the wrapped search is given.

#include "search/limited_searcher.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/fen.h"
#include "search/search.h"
#include "support/board_checks.h"

namespace kestrova {
namespace {

// Reports the same lines at one depth, best first, and answers with the
// first; remembers what it was given.
struct ScriptedSearcher : Searcher {
    struct Scripted {
        std::string move;
        int score;
    };
    std::vector<Scripted> script;
    std::int64_t nodes = 100;
    std::int64_t elapsedMs = 0;
    SearchLimits given;
    int newGames = 0;
    SearchProgress shared;

    SearchResult run(Board& board, const SearchLimits& limits, SearchReporter* reporter) override {
        given = limits;
        SearchResult result;
        for (std::size_t i = 0; i < script.size(); ++i) {
            Move line[2] = {rootMove(board, script[i].move), NO_MOVE};
            IterationInfo info;
            info.depth = 5;
            info.score = script[i].score;
            info.nodes = 100;
            info.pv = line;
            info.pvLength = 1;
            info.multiPv = script.size() > 1 ? static_cast<int>(i) + 1 : 0;
            if (reporter != nullptr) reporter->iterationFinished(info);
            if (i == 0) {
                result.bestMove = line[0];
                result.score = script[i].score;
                result.depth = 5;
            }
        }
        result.nodes = nodes;
        result.elapsedMs = elapsedMs;
        return result;
    }
    void newGame() override { ++newGames; }
    void configure(const SearchSettings&) override {}
    void clearHash() override {}
    std::int64_t now() const override { return 0; }
    const SearchProgress& progress() const override { return shared; }

    static Move rootMove(const Board& board, const std::string& text) {
        for (int i = board.firstMove[0]; i < board.firstMove[1]; ++i) {
            if (board.moveStack[i].moveText() == text) return board.moveStack[i];
        }
        ADD_FAILURE() << "no root move " << text;
        return NO_MOVE;
    }
};

// The rank and first move of every line passed on.
struct Recorder : SearchReporter {
    std::vector<std::pair<int, std::string>> seen;
    void iterationFinished(const IterationInfo& info) override {
        seen.emplace_back(info.multiPv, info.pvLength > 0 ? info.pv[0].moveText() : "");
    }
};

struct LimitedSearcherTest : ::testing::Test {
    std::unique_ptr<Board> board = std::make_unique<Board>();
    ScriptedSearcher inner;
    LimitedSearcher limited{inner};

    void setPosition(const char* fen) {
        board->newGame();
        ASSERT_TRUE(setupFromFen(fen, *board)) << fen;
        board->searchPly = 0;
        board->generateMoves();
    }

    // How often each move is played over the seeds 0 .. seeds - 1.
    std::map<std::string, int> choices(int elo, int seeds) {
        limited.setElo(elo);
        std::map<std::string, int> counts;
        for (int seed = 0; seed < seeds; ++seed) {
            limited.setSeed(static_cast<std::uint64_t>(seed));
            ++counts[limited.run(*board, SearchLimits{}, nullptr).bestMove.moveText()];
        }
        return counts;
    }
};

constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The rook guards the back rank: off it, ...Re1 mates.
constexpr const char* BACK_RANK = "4r1k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";

TEST(StrengthLevel, BudgetGrowsAndSpreadShrinksWithTheLevel) {
    StrengthLevel previous = strengthLevel(StrengthLevel::MIN_ELO);
    for (int elo = StrengthLevel::MIN_ELO + 25; elo <= StrengthLevel::MAX_ELO; elo += 25) {
        const StrengthLevel level = strengthLevel(elo);
        EXPECT_EQ(level.elo, elo);
        EXPECT_GT(level.nodes, previous.nodes) << elo;
        EXPECT_LE(level.spreadCp, previous.spreadCp) << elo;
        EXPECT_GE(level.lines, 2) << elo;
        previous = level;
    }
    EXPECT_LT(strengthLevel(StrengthLevel::MAX_ELO).spreadCp, strengthLevel(StrengthLevel::MIN_ELO).spreadCp);
    // Ratings outside the range play at its ends.
    EXPECT_EQ(strengthLevel(StrengthLevel::MIN_ELO - 400).nodes, strengthLevel(StrengthLevel::MIN_ELO).nodes);
    EXPECT_EQ(strengthLevel(StrengthLevel::MAX_ELO + 400).elo, StrengthLevel::MAX_ELO);
}

// The budget only ever shortens a search: the clock, the depth and the
// signals pass through, a smaller node limit of the caller's wins.
TEST_F(LimitedSearcherTest, WrappedSearchKeepsTheClockWithinTheBudget) {
    limited.setElo(1600);
    const StrengthLevel level = limited.level();
    SearchSignals signals;
    struct Case {
        std::int64_t callerNodes;
        int callerLines;
        std::int64_t nodes;
        int lines;
    };
    const Case cases[] = {
        {0, 1, level.nodes, level.lines},
        {level.nodes / 2, 1, level.nodes / 2, level.lines},
        {level.nodes * 10, 1, level.nodes, level.lines},
        {0, level.lines + 3, level.nodes, level.lines + 3},
    };
    setPosition(INITIAL);
    inner.script = {{"e2e4", 0}};
    for (const Case& c : cases) {
        SearchLimits limits;
        limits.budgetMs = 1234;
        limits.hardLimitMs = 5678;
        limits.depth = 0;
        limits.ponder = true;
        limits.signals = &signals;
        limits.nodes = c.callerNodes;
        limits.multiPv = c.callerLines;
        limited.run(*board, limits, nullptr);
        EXPECT_EQ(inner.given.nodes, c.nodes);
        EXPECT_EQ(inner.given.multiPv, c.lines);
        EXPECT_EQ(inner.given.budgetMs, 1234);
        EXPECT_EQ(inner.given.hardLimitMs, 5678);
        EXPECT_TRUE(inner.given.ponder);
        EXPECT_EQ(inner.given.signals, &signals);
        EXPECT_FALSE(inner.given.classicEvaluation);
    }
    SearchLimits fixed{4};
    limited.run(*board, fixed, nullptr);
    EXPECT_EQ(inner.given.depth, 4);
    EXPECT_EQ(inner.given.nodes, level.nodes);
}

// On the clock the budget is cut to what the time budget, at most half the
// hard limit, allows at the speed last seen. Before any speed is seen the
// search gets the level's whole budget and that time as its clock (a guess
// once gave the first search of a game a sixth of its budget at 1850).
TEST_F(LimitedSearcherTest, TimedBudgetFitsTheTimeBudget) {
    setPosition(INITIAL);
    inner.script = {{"e2e4", 0}};
    limited.setElo(StrengthLevel::MAX_ELO);
    const std::int64_t budget = limited.level().nodes;
    SearchLimits timed;
    timed.budgetMs = 70;
    timed.hardLimitMs = 100;
    // The clock itself never reaches the inner search, which would plan its
    // own time from it rather than the level's.
    timed.clock.timeLeftMs = 10000;
    timed.clock.incrementMs = 100;
    SearchLimits shortBudget = timed;
    shortBudget.budgetMs = 20;
    SearchLimits noTime = timed;
    noTime.budgetMs = 0;
    struct Expected {
        const SearchLimits& limits;
        std::int64_t nodes, budgetMs, hardLimitMs;
    };
    auto check = [&](const std::vector<Expected>& cases, const std::string& when) {
        for (const Expected& e : cases) {
            SCOPED_TRACE(when + ", budget " + std::to_string(e.limits.budgetMs));
            const SearchLimits inner = limited.innerLimits(e.limits);
            EXPECT_EQ(inner.nodes, e.nodes);
            EXPECT_EQ(inner.budgetMs, e.budgetMs);
            EXPECT_EQ(inner.hardLimitMs, e.hardLimitMs);
            EXPECT_EQ(inner.clock.timeLeftMs, 0);
        }
    };
    check({{timed, budget, 50, 50}, {shortBudget, budget, 20, 20}, {noTime, budget, 0, 1}}, "no speed seen");
    // A search too short to measure leaves the speed unknown.
    inner.nodes = 50;
    inner.elapsedMs = LimitedSearcher::MEASURED_MS - 1;
    limited.run(*board, timed, nullptr);
    check({{timed, budget, 50, 50}}, "a search too short to measure");
    // 10 nodes a millisecond: 500 nodes in 50 ms, the clock as given.
    inner.nodes = 10 * LimitedSearcher::MEASURED_MS;
    inner.elapsedMs = LimitedSearcher::MEASURED_MS;
    limited.run(*board, timed, nullptr);
    check({{timed, 500, 70, 100}, {shortBudget, 200, 20, 100}, {noTime, 1, 0, 100}}, "10 nodes a millisecond");
    // A fast search gets the level's whole budget; one without a clock always does.
    inner.nodes = budget * 100;
    limited.run(*board, timed, nullptr);
    EXPECT_EQ(limited.innerLimits(timed).nodes, budget);
    inner.nodes = 1;
    limited.run(*board, timed, nullptr);
    for (bool ponder : {false, true}) {
        SearchLimits endless = timed;
        endless.infinite = !ponder;
        endless.ponder = ponder;
        EXPECT_EQ(limited.innerLimits(endless).nodes, budget);
    }
}

// Every line within the level's spread is played for some seed, the nearer
// to the best the more often; none outside it ever is.
TEST_F(LimitedSearcherTest, ChoiceStaysWithinTheSpreadOfTheLevel) {
    setPosition(INITIAL);
    inner.script = {{"e2e4", 100}, {"d2d4", 90}, {"g1f3", 60}, {"c2c4", -20}, {"a2a3", -150}};
    for (int elo : {StrengthLevel::MIN_ELO, 1600, 2000, StrengthLevel::MAX_ELO}) {
        const int spread = strengthLevel(elo).spreadCp;
        const std::map<std::string, int> counts = choices(elo, 4000);
        for (const auto& scripted : inner.script) {
            const bool within = 100 - scripted.score <= spread;
            const auto found = counts.find(scripted.move);
            EXPECT_EQ(found != counts.end(), within) << elo << " " << scripted.move << " spread " << spread;
        }
        int previous = 4001;
        for (const auto& scripted : inner.script) {
            const auto found = counts.find(scripted.move);
            if (found == counts.end()) break;
            EXPECT_LT(found->second, previous) << elo << " " << scripted.move;
            previous = found->second;
        }
    }
}

TEST_F(LimitedSearcherTest, OneSeedOneChoiceAndANewGameDrawsAnother) {
    setPosition(INITIAL);
    inner.script = {{"e2e4", 10}, {"d2d4", 10}, {"g1f3", 10}, {"c2c4", 10}};
    limited.setElo(StrengthLevel::MIN_ELO);
    std::map<std::string, int> seen;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        limited.setSeed(seed);
        const Move first = limited.run(*board, SearchLimits{}, nullptr).bestMove;
        limited.setSeed(seed);
        EXPECT_EQ(limited.run(*board, SearchLimits{}, nullptr).bestMove.moveText(), first.moveText()) << seed;
        ++seen[first.moveText()];
    }
    EXPECT_EQ(seen.size(), 4u);

    limited.setSeed(99);
    const int newGames = inner.newGames;
    limited.newGame();
    EXPECT_NE(limited.seed(), 99u);
    EXPECT_EQ(inner.newGames, newGames + 1);
    const std::uint64_t drawn = limited.seed();
    limited.setSeed(99);
    limited.newGame();
    EXPECT_EQ(limited.seed(), drawn);
}

// A mated line, or one that allows a mate in one, is never played while
// another is not; with no other, the search's own move is.
TEST_F(LimitedSearcherTest, NeverALineThatLosesTheKing) {
    setPosition(INITIAL);
    inner.script = {{"e2e4", 0}, {"f2f3", -INFINITY_SCORE + 4}};
    EXPECT_EQ(choices(StrengthLevel::MIN_ELO, 200).count("f2f3"), 0u);

    setPosition(BACK_RANK);
    inner.script = {{"a1a2", 30}, {"h2h3", 25}, {"a1d1", 20}};
    std::map<std::string, int> counts = choices(StrengthLevel::MIN_ELO, 400);
    EXPECT_EQ(counts.count("a1a2"), 0u);
    EXPECT_EQ(counts.size(), 2u);
    inner.script = {{"a1a2", 30}};
    counts = choices(StrengthLevel::MIN_ELO, 20);
    EXPECT_EQ(counts["a1a2"], 20);

    // A listed move that leaves the king attacked (the bishop is pinned).
    setPosition("4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1");
    inner.script = {{"e1d1", 50}, {"e2d3", 50}, {"e1f1", 45}};
    counts = choices(StrengthLevel::MIN_ELO, 200);
    EXPECT_EQ(counts.count("e2d3"), 0u);
    EXPECT_EQ(counts.size(), 2u);
}

TEST_F(LimitedSearcherTest, MateInOneReplyFoundAndBoardLeftAsItWas) {
    struct Case {
        const char* fen;
        const char* move;
        bool allows;
    };
    const Case cases[] = {
        {BACK_RANK, "a1a2", true},
        {BACK_RANK, "h2h3", false},
        {BACK_RANK, "a1e1", true},  // ...Rxe1 mates
        {BACK_RANK, "a1d1", false},
        // Fool's and scholar's mates, and the moves that keep them off.
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/8/PPPPPP1P/RNBQKBNR w KQkq - 0 2", "f2f3", true},
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/8/PPPPPP1P/RNBQKBNR w KQkq - 0 2", "d2d4", false},
        {"r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 3 3", "g8f6", true},
        {"r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 3 3", "g7g6", false},
    };
    for (const Case& c : cases) {
        setPosition(c.fen);
        const testing::BoardSnapshot before(*board);
        EXPECT_EQ(allowsMateInOne(*board, ScriptedSearcher::rootMove(*board, c.move)), c.allows) << c.fen << " " << c.move;
        EXPECT_TRUE(testing::BoardSnapshot(*board) == before) << c.fen << " " << c.move;
    }
}

// The caller sees the lines it asked for, numbered only when it asked for
// several; the choice still looks at all of the level's lines, and a line
// played that is not the best is posted last, as the first.
TEST_F(LimitedSearcherTest, ReportsTheLinesTheCallerAskedForThenTheLinePlayed) {
    setPosition(INITIAL);
    inner.script = {{"e2e4", 30}, {"d2d4", 20}, {"g1f3", 10}};
    limited.setElo(StrengthLevel::MIN_ELO);
    using Seen = std::vector<std::pair<int, std::string>>;
    std::set<std::string> played;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        for (int lines : {1, 2}) {
            limited.setSeed(seed);
            Recorder recorder;
            SearchLimits limits;
            limits.multiPv = lines;
            const std::string move = limited.run(*board, limits, &recorder).bestMove.moveText();
            played.insert(move);
            Seen expected = lines == 1 ? Seen{{0, "e2e4"}} : Seen{{1, "e2e4"}, {2, "d2d4"}};
            if (move != "e2e4") expected.emplace_back(lines == 1 ? 0 : 1, move);
            EXPECT_EQ(recorder.seen, expected);
        }
    }
    EXPECT_EQ(played, (std::set<std::string>{"e2e4", "d2d4", "g1f3"}));
}

}  // namespace
}  // namespace kestrova
