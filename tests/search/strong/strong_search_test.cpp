// The strong search as the Game uses it: draws inside the tree, tactics it
// finds where the classic search does not, its lines, limits and threads,
// and results that do not depend on what was searched before.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "search/classic_searcher.h"
#include "search/strong/strong_searcher.h"
#include "support/positions.h"

namespace kestrova {
namespace {

constexpr int MATE = 10000;

// The lines of the finished iterations. A long search also tells the bounds
// of its failed windows: those depend on the clock and are left out.
struct Lines : SearchReporter {
    std::vector<IterationInfo> infos;
    std::vector<std::string> firstMoves;
    void iterationFinished(const IterationInfo& info) override {
        if (info.bound != 0) return;
        infos.push_back(info);
        firstMoves.push_back(info.pvLength > 0 ? info.pv[0].moveText() : "");
    }
};

struct StrongSearchTest : ::testing::Test {
    std::unique_ptr<StrongSearcher> strong = std::make_unique<StrongSearcher>();

    void SetUp() override { strong->configure(SearchSettings{}); }

    SearchResult toDepth(Board& board, int depth, SearchReporter* reporter = nullptr) {
        SearchLimits limits;
        limits.depth = depth;
        return strong->run(board, limits, reporter);
    }
};

TEST_F(StrongSearchTest, APositionOfTheGameIsADrawTheThirdTimeItStands) {
    // Black is a queen up; White's knight can only go out and back.
    const char* fen = "6nk/8/8/8/8/8/q7/6NK w - - 0 1";
    struct Case {
        std::vector<std::string> moves;
        bool draw;
    };
    const Case cases[] = {
        {{}, false},
        // Nf3 would stand a second time: Black plays on.
        {{"g1f3", "g8f6", "f3g1", "f6g8"}, false},
        // The position after Nf3 stood after the first and after the fifth
        // move: Nf3 now stands it a third time, a draw.
        {{"g1f3", "g8f6", "f3h4", "f6g8", "h4f3", "g8h6", "f3g1", "h6g8"}, true},
    };
    for (const Case& c : cases) {
        auto board = testing::makeBoard(fen);
        ASSERT_TRUE(testing::playMoves(*board, c.moves));
        strong->newGame();
        const SearchResult result = toDepth(*board, 8);
        if (c.draw) {
            EXPECT_EQ(result.score, 0) << c.moves.size();
            EXPECT_EQ(result.bestMove.moveText(), "g1f3");
        } else {
            EXPECT_LT(result.score, -500) << c.moves.size();
        }
    }
}

TEST_F(StrongSearchTest, ShallowIterationsSeeTheRetreatOfAnAttackedMan) {
    // After 1.e4 Nf6 2.e5 the knight steps away; a line where it stays to
    // be taken is no principal variation at any depth.
    auto board = testing::makeBoard("rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 1 2");
    Lines lines;
    toDepth(*board, 7, &lines);
    ASSERT_EQ(lines.infos.size(), 7u);
    for (const IterationInfo& info : lines.infos) EXPECT_LT(info.score, 150) << "depth " << info.depth;
}

// Bxc5 Bxc4 Bxd6, the bishop taken on its way, wins a pawn; Bb5, Bxe6 and
// the rest keep the balance. Only the hash move that holds it, searched a ply
// deeper than its rivals, shows it by depth 12: without singular extensions
// the search to depths 8 to 12 plays Bb5.
TEST_F(StrongSearchTest, SingularExtensionsFindTheOneMoveThatWinsAPawn) {
    auto board = testing::makeBoard("r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 4 8");
    EXPECT_EQ(toDepth(*board, 12).bestMove.moveText(), "e3c5");
}

TEST_F(StrongSearchTest, FiftyMoveRuleDrawsUnlessTheHundredthPlyMates) {
    struct Case {
        const char* fen;
        int clock;
        bool draw;
    };
    const Case cases[] = {
        {"8/8/8/4k3/8/8/8/3QK3 w - - 0 1", 0, false},
        {"8/8/8/4k3/8/8/8/3QK3 w - - 0 1", 99, true},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 99, false},  // Ra8 mates on the hundredth ply
    };
    for (const Case& c : cases) {
        auto board = testing::makeBoard(c.fen);
        board->halfmoveClock = c.clock;
        strong->newGame();
        const SearchResult result = toDepth(*board, 5);
        if (c.draw) {
            EXPECT_EQ(result.score, 0) << c.fen << " at " << c.clock;
        } else {
            EXPECT_GT(result.score, 500) << c.fen << " at " << c.clock;
        }
    }
}

// Won by a deep quiet move or a quiet rook move: the strong search
// finds the move within a node budget in which the classic one does not.
TEST_F(StrongSearchTest, FindsWhatTheClassicSearchMissesOnTheSameNodes) {
    struct Case {
        const char* fen;
        const char* move;
        std::int64_t nodes;
    };
    const Case cases[] = {
        {"8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1", "a1b1", 500000},  // the king's long way round
        {"R7/P4k2/8/8/8/8/r7/6K1 w - - 0 1", "a8h8", 150000},          // skewer after Rh8
    };
    auto classic = std::make_unique<ClassicSearcher>();
    for (const Case& c : cases) {
        SearchLimits limits;
        limits.nodes = c.nodes;
        limits.infinite = true;
        auto board = testing::makeBoard(c.fen);
        strong->newGame();
        EXPECT_EQ(strong->run(*board, limits, nullptr).bestMove.moveText(), c.move) << c.fen;
        classic->newGame();
        board = testing::makeBoard(c.fen);
        EXPECT_NE(classic->run(*board, limits, nullptr).bestMove.moveText(), c.move) << c.fen;
    }
}

TEST_F(StrongSearchTest, MateLimitEndsTheSearchOnceTheMateIsProven) {
    // Mate in two; an endless search with the mate limit ends by itself.
    auto board = testing::makeBoard("k7/8/2K5/8/8/8/8/7R w - - 0 1");
    SearchLimits limits;
    limits.infinite = true;
    limits.mate = 2;
    const SearchResult result = strong->run(*board, limits, nullptr);
    EXPECT_EQ(result.score, MATE - 3);
    EXPECT_LT(result.depth, 10);
}

TEST_F(StrongSearchTest, SeveralLinesBestFirstAndOnlyTheSearchMoves) {
    auto board = testing::makeBoard("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4");
    SearchLimits limits;
    limits.depth = 6;
    limits.multiPv = 3;
    Lines lines;
    SearchResult result = strong->run(*board, limits, &lines);
    EXPECT_EQ(result.bestMove.moveText(), "h5f7");  // mate
    ASSERT_EQ(lines.infos.size() % 3, 0u);
    for (std::size_t i = 0; i < lines.infos.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            const IterationInfo& info = lines.infos[i + k];
            EXPECT_EQ(info.multiPv, k + 1);
            EXPECT_EQ(info.depth, lines.infos[i].depth);
            EXPECT_GE(info.selDepth, 1);
            EXPECT_GE(info.hashFull, 0);
            EXPECT_LE(info.hashFull, 1000);
            if (k > 0) {
                EXPECT_LE(info.score, lines.infos[i + k - 1].score);
            }
        }
        EXPECT_NE(lines.firstMoves[i], lines.firstMoves[i + 1]);
        EXPECT_NE(lines.firstMoves[i + 1], lines.firstMoves[i + 2]);
        EXPECT_NE(lines.firstMoves[i], lines.firstMoves[i + 2]);
    }
    EXPECT_EQ(lines.infos[lines.infos.size() - 3].score, MATE - 1);

    // Only the moves given are searched: the mate is not among them.
    limits.multiPv = 1;
    limits.searchMoveCount = 2;
    limits.searchMoves[0] = testing::findMove(*board, "a2a3");
    limits.searchMoves[1] = testing::findMove(*board, "g1f3");
    lines.infos.clear();
    lines.firstMoves.clear();
    result = strong->run(*board, limits, &lines);
    EXPECT_TRUE(result.bestMove.moveText() == "a2a3" || result.bestMove.moveText() == "g1f3")
        << result.bestMove.moveText();
    for (const std::string& first : lines.firstMoves) EXPECT_TRUE(first == "a2a3" || first == "g1f3") << first;
}

std::int64_t secondsPerReading() {
    static std::atomic<std::int64_t> readings{0};
    return 1000 * ++readings;
}

TEST_F(StrongSearchTest, LongSearchTellsTheBoundsOfItsFailedWindows) {
    // A clock that reads a second later every time: every report is late.
    strong->clock = &secondsPerReading;
    auto board = testing::makeBoard("2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1");
    struct All : SearchReporter {
        std::vector<IterationInfo> infos;
        void iterationFinished(const IterationInfo& info) override { infos.push_back(info); }
    } all;
    toDepth(*board, 12, &all);
    int bounds = 0;
    for (std::size_t i = 0; i < all.infos.size(); ++i) {
        const IterationInfo& info = all.infos[i];
        if (info.bound == 0) continue;
        ++bounds;
        EXPECT_TRUE(info.bound == 1 || info.bound == -1);
        // The same depth ends with its exact line.
        ASSERT_LT(i + 1, all.infos.size());
        EXPECT_EQ(all.infos.back().bound, 0);
        EXPECT_GE(all.infos[i + 1].depth, info.depth);
    }
    EXPECT_GT(bounds, 0);
}

TEST_F(StrongSearchTest, SameResultWhateverWasSearchedBefore) {
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    auto board = testing::makeBoard(fen);
    Lines first;
    const SearchResult a = toDepth(*board, 9, &first);
    auto other = testing::makeBoard("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1");
    toDepth(*other, 10);
    Lines second;
    const SearchResult b = toDepth(*board, 9, &second);
    EXPECT_EQ(a.bestMove.moveText(), b.bestMove.moveText());
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.nodes, b.nodes);
    ASSERT_EQ(first.infos.size(), second.infos.size());
    for (std::size_t i = 0; i < first.infos.size(); ++i) {
        EXPECT_EQ(first.infos[i].nodes, second.infos[i].nodes);
        EXPECT_EQ(first.firstMoves[i], second.firstMoves[i]);
    }
    // The Board is left as it was given.
    EXPECT_EQ(board->undoCount, 0);
    EXPECT_EQ(board->key, board->computeKey());
}

// A clock that moves a millisecond at every reading: the search reads it
// once per poll, every thousand nodes or so.
std::atomic<std::int64_t> tickingNow{0};
std::int64_t tickingClock() { return tickingNow.fetch_add(1) + 1; }

// A depth or a node count out of reach keeps to the clock when the limits
// carry one (a depth limit once ignored the clock and lost on time).
TEST_F(StrongSearchTest, DepthAndNodeLimitsStopAtTheHardLimit) {
    strong->clock = &tickingClock;
    auto board = testing::makeBoard("r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3");
    SearchLimits byDepth;
    byDepth.depth = 30;
    SearchLimits byNodes;
    byNodes.nodes = std::int64_t{1} << 40;
    // The hard limit, and the budget as on the timed path when the hard
    // limit is far off.
    for (const std::int64_t hardLimitMs : {std::int64_t{50}, std::int64_t{1} << 30}) {
        for (SearchLimits limits : {byDepth, byNodes}) {
            limits.budgetMs = 20;
            limits.hardLimitMs = hardLimitMs;
            const SearchResult result = strong->run(*board, limits, nullptr);
            EXPECT_FALSE(result.bestMove.isNone());
            EXPECT_LT(result.depth, 30);
            EXPECT_LT(result.nodes, 200 * ABORT_CHECK_NODES);
        }
    }
    // Without a hard limit the depth is searched in full, whatever the clock.
    const SearchResult full = toDepth(*board, 5);
    EXPECT_EQ(full.depth, 5);
}

// A fixed depth or node count on a clock keeps what the hash holds: emptying
// a large hash would spend the clock's time. Without a clock the search
// starts from an empty hash, so that its result never varies.
TEST_F(StrongSearchTest, FixedLimitsOnAClockKeepTheHash) {
    auto searched = testing::makeBoard("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    auto next = testing::makeBoard("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1");
    struct Case {
        int depth;
        std::int64_t nodes;
        std::int64_t hardLimitMs;
        bool kept;
    };
    const Case cases[] = {
        {1, 0, 60000, true},
        {0, 100, 60000, true},
        {1, 0, SearchLimits::NO_LIMIT, false},
        {0, 100, SearchLimits::NO_LIMIT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + ", nodes " + std::to_string(c.nodes) + ", hard limit " +
                     std::to_string(c.hardLimitMs));
        // The position after the move found: the root itself is not stored.
        ASSERT_TRUE(searched->makeMove(toDepth(*searched, 6).bestMove));
        const std::uint64_t key = searched->key;
        searched->takeBack();
        strong::TableHit hit;
        ASSERT_TRUE(strong->table().probe(key, 0, hit));
        SearchLimits limits;
        limits.depth = c.depth;
        limits.nodes = c.nodes;
        limits.budgetMs = 30000;
        limits.hardLimitMs = c.hardLimitMs;
        EXPECT_FALSE(strong->run(*next, limits, nullptr).bestMove.isNone());
        EXPECT_EQ(strong->table().probe(key, 0, hit), c.kept);
    }
}

// A node limit counts the nodes of every thread and is kept within a
// thirty-second (once each only counted its main thread's nodes every 1,024
// of them: "nodes 1" searched 978 nodes to depth 5). It never cuts the first
// depth short: even "nodes 1" has a line to post and a move from it.
TEST_F(StrongSearchTest, NodeLimitsHoldForAllThreadsAfterTheFirstDepth) {
    auto board = testing::makeBoard("r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3");
    struct Case {
        int threads;
        std::int64_t nodes;
    };
    const Case cases[] = {{1, 1}, {1, 300}, {1, 5000}, {1, 100000}, {4, 200000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, nodes " + std::to_string(c.nodes));
        strong->configure(SearchSettings{16, c.threads, 1});
        SearchLimits limits;
        limits.nodes = c.nodes;
        Lines lines;
        const SearchResult result = strong->run(*board, limits, &lines);
        ASSERT_FALSE(lines.infos.empty());
        EXPECT_GE(result.depth, 1);
        EXPECT_EQ(result.bestMove.moveText(), lines.firstMoves.back());
        EXPECT_LE(result.nodes, std::max(lines.infos[0].nodes, c.nodes + c.nodes / 32 + c.threads));
        if (lines.infos[0].nodes < c.nodes) {
            EXPECT_GE(result.nodes, c.nodes);
        }
    }
}

TEST_F(StrongSearchTest, FourThreadsStopWithinMillisecondsAndAgain) {
    strong->configure(SearchSettings{8, 4, 1});
    auto board = testing::makeBoard("r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3");
    for (int round = 0; round < 3; ++round) {
        SearchSignals signals;
        SearchLimits limits;
        limits.infinite = true;
        limits.signals = &signals;
        SearchResult result;
        std::thread searching([&] { result = strong->run(*board, limits, nullptr); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto stopped = std::chrono::steady_clock::now();
        signals.stop = true;
        searching.join();
        const auto waited = std::chrono::steady_clock::now() - stopped;
        EXPECT_LT(waited, std::chrono::milliseconds(500));
        EXPECT_FALSE(result.bestMove.isNone());
        EXPECT_GT(result.nodes, 0);
    }
    // A fixed depth ends the helpers with the main thread.
    const SearchResult fixed = toDepth(*board, 8);
    EXPECT_EQ(fixed.depth, 8);
    EXPECT_FALSE(fixed.bestMove.isNone());
    // Back to one thread.
    strong->configure(SearchSettings{});
    EXPECT_EQ(toDepth(*board, 6).depth, 6);
}

}  // namespace
}  // namespace kestrova
