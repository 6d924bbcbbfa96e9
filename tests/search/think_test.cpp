#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "search/clock.h"
#include "search_fixture.h"
#include "support/board_checks.h"

namespace kestrova::testing {
namespace {


// A clock that replays the given readings and then repeats the last one.
std::vector<std::int64_t> clockReadings;
std::size_t clockReads = 0;
std::int64_t replayClock() {
    if (clockReadings.empty()) return 0;
    const std::int64_t now = clockReadings[std::min(clockReads, clockReadings.size() - 1)];
    ++clockReads;
    return now;
}
void setClock(std::vector<std::int64_t> readings) {
    clockReadings = std::move(readings);
    clockReads = 0;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

struct ThinkTest : SearchFixture {
    ThinkTest() { search->clock = &replayClock; }

    // A timed search with this budget and hard limit.
    SearchResult think(std::int64_t budgetMs, std::int64_t hardLimitMs = SearchLimits::NO_LIMIT, bool post = true) {
        SearchLimits limits;
        limits.budgetMs = budgetMs;
        limits.hardLimitMs = hardLimitMs;
        return search->run(*board, limits, post ? &reporter : nullptr);
    }
};

TEST_F(ThinkTest, PvMoveBonusGoesToTheFirstMoveWithTheSameSquares) {
    // b7 takes on a8 or pushes to b8, four promotions each; the previous
    // line's queen promotion on b8 lifts the knight promotion listed first.
    setPosition("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    Move previous = findMove("b7b8q");
    search->pvTable[0][0] = previous;
    search->followPv = true;
    board->generateMoves();
    const int first = board->firstMove[0];
    ASSERT_EQ(board->moveStack[first + 4].moveText(), "b7b8n");
    std::vector<int> before;
    for (int i = first; i < board->firstMove[1]; ++i) before.push_back(board->moveStack[i].score);

    search->boostPvMove();
    EXPECT_TRUE(search->followPv);
    for (int i = first; i < board->firstMove[1]; ++i) {
        const int bonus = i == first + 4 ? PV_MOVE_BONUS : 0;
        EXPECT_EQ(board->moveStack[i].score, before[i - first] + bonus) << i;
    }
    search->pickNextMove(first);
    EXPECT_EQ(board->moveStack[first].moveText(), "b7b8n");

    // A previous move that is not in the list ends the following for the
    // rest of the iteration; a cleared flag boosts nothing.
    search->pvTable[0][0] = Move{10, 20, 0, 0, 0};
    board->generateMoves();
    search->followPv = true;
    search->boostPvMove();
    EXPECT_FALSE(search->followPv);
    search->pvTable[0][0] = previous;
    search->boostPvMove();
    EXPECT_FALSE(search->followPv);
    EXPECT_LT(board->moveStack[first + 4].score, PV_MOVE_BONUS);
}

TEST_F(ThinkTest, PickNextMoveTakesTheEarliestStrictlyGreatestScore) {
    struct Case {
        std::vector<int> scores;
        int start;
        int picked;  // index whose move ends up at start
    };
    const Case cases[] = {
        {{5, 9, 9, 3}, 0, 1},       // equal scores: the earlier one
        {{9, 5, 9}, 1, 2},          // the scan starts at start
        {{-3, -1, -2}, 0, 0},       // nothing at -1 or below displaces start
        {{-5, 0, -1}, 0, 1},        // 0 beats the initial best of -1
        {{4, 4, 4, 4}, 2, 2},       // all equal: unchanged
    };
    setPosition(INITIAL);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.scores));
        board->searchPly = 0;
        board->firstMove[0] = 0;
        board->firstMove[1] = static_cast<int>(c.scores.size());
        for (int i = 0; i < board->firstMove[1]; ++i) board->moveStack[i] = Move{i + 1, 40, 0, 0, c.scores[i]};
        search->pickNextMove(c.start);
        EXPECT_EQ(board->moveStack[c.start].from, c.picked + 1);
        EXPECT_EQ(board->moveStack[c.picked].from, c.start + 1);
    }
}

TEST_F(ThinkTest, RecordDepthTimePredictsFromTheLastThreeSamples) {
    search->recordDepthTime(100, 3);
    EXPECT_EQ(search->timeEstimate[3], 100);
    EXPECT_EQ(search->timeEstimate[4], 600);  // six times the depth below
    EXPECT_EQ(search->depthTimeSlot[3], 1);

    search->recordDepthTime(40, 3);  // samples 100 40 100
    EXPECT_EQ(search->timeEstimate[3], 80);
    EXPECT_EQ(search->timeEstimate[4], 480);  // shrunk, then rewritten while unmeasured

    search->recordDepthTime(500, 4);
    EXPECT_EQ(search->timeEstimate[4], 500);
    EXPECT_EQ(search->timeEstimate[5], 3000);

    search->recordDepthTime(10, 3);  // samples 100 40 10
    EXPECT_EQ(search->timeEstimate[3], 50);
    EXPECT_EQ(search->timeEstimate[4], 450);  // a measured depth only shrinks by a tenth
    EXPECT_EQ(search->depthTimeSlot[3], 0);

    search->recordDepthTime(70, 3);  // the ring overwrites the oldest: 70 40 10
    EXPECT_EQ(search->timeEstimate[3], 40);
    EXPECT_EQ(search->timeEstimate[4], 405);

    // A new game: the first sample of a depth overwrites all three.
    search->clearDepthTimed();
    for (bool timed : search->depthTimed) EXPECT_FALSE(timed);
    search->recordDepthTime(7, 3);
    EXPECT_EQ(search->timeEstimate[3], 7);
    EXPECT_EQ(search->timeEstimate[4], 42);
    search->recordDepthTime(7, 3);
    EXPECT_EQ(search->timeEstimate[3], 7);
}

TEST_F(ThinkTest, BudgetDecidesWhetherTheNextDepthStarts) {
    // A clock that stands still: the time left before the deadline is the
    // whole budget. Depth 2 starts only when the budget exceeds its
    // prediction; the mate found at depth 2 then ends the think.
    for (int budget : {7317, 150000, 15600, 0, 5000}) {
        for (int margin : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "budget " << budget << " margin " << margin);
            setPosition(BACK_RANK_MATE_IN_ONE);
            out.str("");
            setClock({1000});
            search->depthTimed[2] = true;
            search->timeEstimate[2] = budget - margin;
            const SearchResult result = think(budget);
            const auto printed = lines(out.str());
            ASSERT_EQ(printed.size(), margin == 0 ? 1u : 2u) << out.str();
            EXPECT_EQ(printed[0].rfind("1 9999 0 ", 0), 0u) << printed[0];
            EXPECT_EQ(result.bestMove.moveText(), "a1a8");
            EXPECT_EQ(result.depth, margin == 0 ? 1 : 2);
            EXPECT_EQ(result.score, 9999);
            EXPECT_EQ(result.nodes, search->nodeCount);
        }
    }
}

TEST_F(ThinkTest, WithoutClockInformationOnlyDepthOneIsSearched) {
    search->clock = &wallClockMillis;
    setPosition(INITIAL);
    const SearchResult result = think(0);
    const auto printed = lines(out.str());
    ASSERT_EQ(printed.size(), 1u) << out.str();
    EXPECT_EQ(printed[0].rfind("1 ", 0), 0u);
    EXPECT_FALSE(result.bestMove.isNone());
    EXPECT_TRUE(search->depthTimed[1]);
    EXPECT_FALSE(search->depthTimed[2]);
}

TEST_F(ThinkTest, TimedPathStopsAtDepth31AndFixedDepthGoesOn) {
    // A stalemated root costs one node per iteration, so deep limits are cheap.
    setPosition(STALEMATE);
    setClock({0});
    think(100000 / 30);
    auto printed = lines(out.str());
    ASSERT_EQ(printed.size(), static_cast<std::size_t>(MAX_ITERATION_DEPTH));
    EXPECT_EQ(printed.back(), "31 0 0 31");
    EXPECT_EQ(search->iterationDepth, 32);

    setPosition(STALEMATE);
    out.str("");
    searchToDepth(40);
    printed = lines(out.str());
    ASSERT_EQ(printed.size(), 40u);
    for (int d = 1; d <= 40; ++d) EXPECT_EQ(printed[d - 1], std::to_string(d) + " 0 0 " + std::to_string(d));
}

TEST_F(ThinkTest, MateScoreEndsTheThinkFromDepthTwoOn) {
    // A mated root: depth 1 is never tested, depth 2 ends it.
    setPosition(FOOLS_MATE);
    setClock({0});
    const SearchResult mated = think(100000 / 30);
    EXPECT_EQ(out.str(), "1 -10000 0 1\n2 -10000 0 2\n");
    EXPECT_TRUE(mated.bestMove.isNone());
    EXPECT_TRUE(mated.ponderMove.isNone());

    // The fixed-depth path never stops on a mate score.
    setPosition(FOOLS_MATE);
    out.str("");
    searchToDepth(3);
    EXPECT_EQ(out.str(), "1 -10000 0 1\n2 -10000 0 2\n3 -10000 0 3\n");
}

TEST_F(ThinkTest, ThinkingLineGivesCentisecondsNodesAndTheLine) {
    // Fixed depth: the start, then one reading per line. 1234 ms print as 123.
    setPosition(BACK_RANK_MATE_IN_ONE);
    setClock({5000, 6234});
    searchToDepth(1);
    EXPECT_EQ(out.str(), "1 9999 123 " + std::to_string(search->nodeCount) + " a1a8\n");

    // Timed: start, then before and after the iteration, then the line.
    setPosition(BACK_RANK_MATE_IN_ONE);
    out.str("");
    setClock({5000, 5000, 5009, 5019});
    think(0);
    EXPECT_EQ(out.str(), "1 9999 1 " + std::to_string(search->nodeCount) + " a1a8\n");
    EXPECT_EQ(search->timeEstimate[1], 9);

    // A longer line: every move of the principal variation, in order.
    setPosition("k7/P7/1K5p/8/8/8/8/6R1 b - - 0 1");
    out.str("");
    setClock({0});
    const SearchResult line = searchToDepth(2);
    const auto printed = lines(out.str());
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[1], "2 -9998 0 " + std::to_string(search->nodeCount) + " h6h5 g1g8");
    EXPECT_EQ(line.bestMove.moveText(), "h6h5");
    EXPECT_EQ(line.ponderMove.moveText(), "g1g8");
    EXPECT_EQ(line.score, -9998);
    EXPECT_EQ(line.depth, 2);

    // Posting off prints nothing.
    setPosition(BACK_RANK_MATE_IN_ONE);
    out.str("");
    searchToDepth(2, false);
    think(0, SearchLimits::NO_LIMIT, false);
    EXPECT_EQ(out.str(), "");
}

TEST_F(ThinkTest, RootWithoutLegalMovesPrintsOnlyTheNumbers) {
    setPosition(STALEMATE);
    setClock({0});
    EXPECT_TRUE(searchToDepth(1).bestMove.isNone());
    EXPECT_EQ(out.str(), "1 0 0 1\n");
}

TEST_F(ThinkTest, EachSearchStartsFromClearedTables) {
    setPosition(INITIAL);
    const SearchResult first = searchToDepth(3, false);
    EXPECT_EQ(board->searchPly, 0);
    EXPECT_EQ(board->undoCount, 0);

    // Set up afresh (take-backs reorder the piece lists) and leave stale
    // history and a stale line behind: the search clears both itself.
    board->newGame();
    ASSERT_TRUE(setupFromFen(INITIAL, *board));
    board->searchPly = 0;
    board->generateMoves();
    for (auto& row : search->historyTable) {
        for (int& h : row) h = 50;
    }
    search->historyTable[62][45] = 900;
    search->pvTable[0][0] = findMove("b1a3");
    search->pvLength[0] = 1;
    search->nodeCount = 99;
    const SearchResult again = searchToDepth(3, false);
    EXPECT_EQ(again.nodes, first.nodes);
    EXPECT_EQ(again.bestMove.moveText(), first.bestMove.moveText());
}

// A clock that stands still at the root and between iterations, and jumps far
// ahead inside the tree once depth 4 is under way: an iteration that would
// overrun by minutes.
const Search* runawaySearch = nullptr;
std::int64_t runawayClock() {
    const bool deepInTree = runawaySearch->iterationDepth >= 4 && runawaySearch->board->searchPly > 0;
    return deepInTree ? 10'000'000 : 0;
}

TEST_F(ThinkTest, RunawayIterationIsAbandonedForTheLastCompleteOne) {
    setPosition(INITIAL);
    runawaySearch = search.get();
    search->clock = &runawayClock;

    // A budget of 10 s, abandoned after 50 s.
    const SearchResult result = think(10000, 50000);
    const std::vector<std::string> posted = lines(out.str());
    ASSERT_EQ(posted.size(), 3u) << out.str();
    for (int depth = 1; depth <= 3; ++depth) EXPECT_EQ(posted[depth - 1].rfind(std::to_string(depth) + " ", 0), 0u);

    // The move is the first of depth 3's line, the Board is back at the root,
    // and the abandoned depth counts as measured at least that long.
    std::istringstream words(posted[2]);
    std::string word;
    for (int i = 0; i < 5; ++i) words >> word;
    EXPECT_EQ(result.bestMove.moveText(), word);
    EXPECT_EQ(result.depth, 3);
    EXPECT_EQ(board->searchPly, 0);
    EXPECT_EQ(board->undoCount, 0);
    EXPECT_TRUE(search->depthTimed[4]);
    EXPECT_EQ(search->abortTime, NO_ABORT);

    // The fixed-depth path never abandons an iteration.
    out.str("");
    setPosition(INITIAL);
    searchToDepth(5);
    EXPECT_EQ(lines(out.str()).size(), 5u) << out.str();
    search->clock = &replayClock;
}


// From depth 4 on the clock reads past the budget.
std::int64_t pastTheBudgetFromDepthFour() { return runawaySearch->iterationDepth >= 4 ? 101 : 0; }

// A depth limit on a clock starts no depth once the budget is spent (it once
// took every move of a deep "sd" to the hard limit and lost sudden-death
// games on time); without a clock the depth is searched in full.
TEST_F(ThinkTest, DepthLimitOnAClockStartsNoDepthPastTheBudget) {
    setPosition(INITIAL);
    runawaySearch = search.get();
    search->clock = &pastTheBudgetFromDepthFour;
    SearchLimits limits;
    limits.depth = 8;
    limits.budgetMs = 100;
    limits.hardLimitMs = 1'000'000;
    const SearchResult result = search->run(*board, limits, &reporter);
    EXPECT_EQ(result.depth, 3);
    EXPECT_EQ(lines(out.str()).size(), 3u) << out.str();
    setPosition(INITIAL);
    EXPECT_EQ(searchToDepth(5).depth, 5);
    search->clock = &replayClock;
}

// Inside the first iteration the clock jumps past the hard limit as soon as
// the tree is read: the move is the best root move found so far, or the
// first legal one when none is complete yet; nothing is posted.
std::int64_t jumpInTreeClock() { return runawaySearch->board->searchPly > 0 ? 10'000'000 : 0; }

TEST_F(ThinkTest, HardLimitInsideTheFirstIterationPlaysALegalRootMove) {
    // Depth 1 of these visits well over the 1024 nodes between two readings.
    const char* positions[] = {
        "r2q1rk1/1b1nbppp/p2ppn2/1p6/3NP3/1BN1B3/PPPQ1PPP/R4RK1 w - - 0 1",
    };
    for (const char* fen : positions) {
        SCOPED_TRACE(fen);
        setPosition(fen);
        out.str("");
        runawaySearch = search.get();
        search->clock = &jumpInTreeClock;
        const SearchResult result = think(100, 200);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(result.depth, 0);
        EXPECT_TRUE(search->aborted);
        ASSERT_FALSE(result.bestMove.isNone());
        EXPECT_EQ(board->searchPly, 0);
        EXPECT_EQ(board->undoCount, 0);
        EXPECT_TRUE(consistent(*board));
        EXPECT_TRUE(board->makeMove(result.bestMove)) << result.bestMove.moveText();
        board->takeBack();
    }
    search->clock = &replayClock;
}

}  // namespace
}  // namespace kestrova::testing
