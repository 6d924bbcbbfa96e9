// The limits a front end can put on a search besides depth and clock: a node
// count, a stop signal from another thread, pondering until ponderhit, and
// which move an iteration cut short leaves.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tools/bench_suite.h"
#include "search_fixture.h"
#include "support/board_checks.h"

namespace kestrova::testing {
namespace {

std::int64_t frozenClock() { return 1000; }

// Every finished iteration: depth, nodes at its end, its move.
struct Iterations : SearchReporter {
    std::vector<IterationInfo> infos;
    std::vector<std::string> moves;
    void iterationFinished(const IterationInfo& info) override {
        infos.push_back(info);
        moves.push_back(info.pvLength > 0 ? info.pv[0].moveText() : "none");
    }
};

struct LimitsTest : SearchFixture {
    LimitsTest() { search->clock = &frozenClock; }

    bool isLegalRootMove(const Move& move) {
        if (move.isNone() || !board->makeMove(move)) return false;
        board->takeBack();
        return true;
    }
};

TEST_F(LimitsTest, NodeLimitEndsEitherPathAtExactlyThatCount) {
    for (const int depth : {0, 12}) {
        SCOPED_TRACE(depth);
        setPosition(INITIAL);
        SearchLimits limits;
        limits.depth = depth;
        limits.infinite = depth == 0;
        limits.nodes = 5000;
        Iterations seen;
        const SearchResult result = search->run(*board, limits, &seen);
        EXPECT_EQ(result.nodes, 5000);
        ASSERT_FALSE(seen.infos.empty());
        EXPECT_EQ(result.depth, seen.infos.back().depth);
        EXPECT_EQ(result.bestMove.moveText(), seen.moves.back());
        EXPECT_EQ(board->searchPly, 0);
        EXPECT_EQ(board->undoCount, 0);
        EXPECT_TRUE(consistent(*board));
    }
}

TEST_F(LimitsTest, StopSignalEndsAnInfiniteSearchAtTheNextPoll) {
    setPosition(INITIAL);
    SearchSignals signals;
    signals.stop = true;
    SearchLimits limits;
    limits.infinite = true;
    limits.signals = &signals;
    const SearchResult result = search->run(*board, limits, nullptr);
    EXPECT_EQ(result.nodes, ABORT_CHECK_NODES);
    EXPECT_TRUE(isLegalRootMove(result.bestMove));

    // From another thread, while the search runs without any other limit.
    signals.stop = false;
    SearchResult threaded;
    std::thread searcher([&] { threaded = search->run(*board, limits, nullptr); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    signals.stop = true;
    searcher.join();
    EXPECT_GE(threaded.depth, 1);
    EXPECT_TRUE(isLegalRootMove(threaded.bestMove));
    EXPECT_EQ(board->undoCount, 0);
    EXPECT_TRUE(consistent(*board));
}

TEST_F(LimitsTest, PonderSearchStartsItsClockAtPonderhit) {
    // Pondering: no deadline, so the node limit is what ends it.
    setPosition(INITIAL);
    SearchSignals signals;
    SearchLimits limits;
    limits.ponder = true;
    limits.budgetMs = 0;
    limits.nodes = 200000;
    limits.signals = &signals;
    const SearchResult pondered = search->run(*board, limits, nullptr);
    EXPECT_EQ(pondered.nodes, 200000);
    EXPECT_GT(pondered.depth, 1);

    // Hit before the search begins with no budget: only depth 1 runs.
    setPosition(INITIAL);
    signals.ponderHitMs = frozenClock();
    const SearchResult hit = search->run(*board, limits, nullptr);
    EXPECT_EQ(hit.depth, 1);
    EXPECT_LT(hit.nodes, 200000);
}

// With the fixed-depth path as the reference: a node limit just short of the
// end of an iteration whose move differs from the one before it.
TEST_F(LimitsTest, CutIterationKeepsItsBetterRootMoveOnlyWhenAsked) {
    int found = 0;
    for (int p = 0; p < bench::benchPositionCount && found < 3; ++p) {
        const char* fen = bench::benchPositions[p].fen;
        setPosition(fen);
        if (board->firstMove[1] == 0) continue;
        Iterations full;
        search->run(*board, SearchLimits{6}, &full);
        for (std::size_t d = 1; d < full.infos.size() && found < 3; ++d) {
            if (full.moves[d] == full.moves[d - 1]) continue;
            SCOPED_TRACE(std::string(fen) + " depth " + std::to_string(d + 1));
            SearchLimits limits{6};
            limits.nodes = full.infos[d].nodes - 1;
            setPosition(fen);
            EXPECT_EQ(search->run(*board, limits, nullptr).bestMove.moveText(), full.moves[d - 1]);
            limits.keepUnfinishedBest = true;
            setPosition(fen);
            const SearchResult kept = search->run(*board, limits, nullptr);
            EXPECT_EQ(kept.bestMove.moveText(), full.moves[d]);
            EXPECT_EQ(kept.depth, static_cast<int>(d));
            ++found;
        }
    }
    EXPECT_GT(found, 0);
}

}  // namespace
}  // namespace kestrova::testing
