// The strong search and the network in use: it searches with the one in use
// when it starts, and another chosen while it runs changes nothing in it.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "nnue/network_fixtures.h"
#include "nnue/network_store.h"
#include "search/strong/strong_searcher.h"
#include "support/positions.h"

namespace kestrova {
namespace {

struct BuiltInAfterwards {
    ~BuiltInAfterwards() { nnue::useNetwork(""); }
};

// Tells when the search has finished its first depth.
struct Started : SearchReporter {
    std::atomic<bool> started{false};
    void iterationFinished(const IterationInfo&) override { started = true; }
};

SearchResult searchToDepth(StrongSearcher& strong, const char* fen, int depth, SearchReporter* reporter = nullptr,
                           bool classicEvaluation = false) {
    auto board = testing::makeBoard(fen);
    SearchLimits limits;
    limits.depth = depth;
    limits.classicEvaluation = classicEvaluation;
    return strong.run(*board, limits, reporter);
}

TEST(StrongSearchNetwork, ANetworkChosenDuringASearchWaitsForTheNext) {
    BuiltInAfterwards restore;
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const testing::TempFile other("choice-other.nnue", testing::networkFileBytes(51));
    auto strong = std::make_unique<StrongSearcher>();
    strong->configure(SearchSettings{});

    // One thread to a fixed depth: the same search gives the same result.
    const SearchResult builtIn = searchToDepth(*strong, fen, 7);
    ASSERT_EQ(nnue::useNetwork(other.path()), "");
    const SearchResult withOther = searchToDepth(*strong, fen, 7);
    EXPECT_NE(withOther.nodes, builtIn.nodes) << "the search does not use the network in use";
    ASSERT_EQ(nnue::useNetwork(""), "");

    // The network swapped back and forth from the first depth of a search
    // with the built-in one to its end: the search sees none of it.
    std::atomic<bool> done{false};
    Started reporter;
    std::thread chooser([&] {
        while (!reporter.started.load() && !done.load()) std::this_thread::yield();
        while (!done.load()) {
            nnue::useNetwork(other.path());
            nnue::useNetwork("");
        }
    });
    const SearchResult during = searchToDepth(*strong, fen, 7, &reporter);
    done = true;
    chooser.join();
    EXPECT_EQ(during.nodes, builtIn.nodes);
    EXPECT_EQ(during.score, builtIn.score);
    EXPECT_EQ(during.bestMove.moveText(), builtIn.bestMove.moveText());
}

// Data generation can play the engine before the network: with the classic
// terms, whatever network is in use, the same search.
TEST(StrongSearchNetwork, TheClassicEvaluationLeavesTheNetworkOut) {
    BuiltInAfterwards restore;
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const testing::TempFile other("classic-other.nnue", testing::networkFileBytes(52));
    auto strong = std::make_unique<StrongSearcher>();
    strong->configure(SearchSettings{});
    const SearchResult builtIn = searchToDepth(*strong, fen, 6, nullptr, true);
    const SearchResult network = searchToDepth(*strong, fen, 6);
    ASSERT_EQ(nnue::useNetwork(other.path()), "");
    const SearchResult withOther = searchToDepth(*strong, fen, 6, nullptr, true);
    EXPECT_EQ(withOther.nodes, builtIn.nodes);
    EXPECT_EQ(withOther.score, builtIn.score);
    EXPECT_EQ(withOther.bestMove.moveText(), builtIn.bestMove.moveText());
    EXPECT_NE(network.nodes, builtIn.nodes);
}

}  // namespace
}  // namespace kestrova
