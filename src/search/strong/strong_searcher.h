#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "nnue/network.h"
#include "search/searcher.h"
#include "search/strong/time_manager.h"
#include "search/strong/transposition_table.h"
#include "search/strong/worker.h"

namespace kestrova {

// The strong search: iterative deepening with aspiration windows over a
// principal-variation search with a shared hash, null-move, futility and
// late-move pruning, late-move reductions and a quiescence search pruned by
// exchange counts; several threads search the same root (lazy SMP), the
// first reports and chooses. One thread and a fixed depth or node count give
// the same result for the same position whatever was searched before: such
// a search starts with an empty hash. Timed searches of one game share it.
class StrongSearcher final : public Searcher {
   public:
    StrongSearcher();
    ~StrongSearcher() override;
    StrongSearcher(const StrongSearcher&) = delete;
    StrongSearcher& operator=(const StrongSearcher&) = delete;

    SearchResult run(Board& board, const SearchLimits& limits, SearchReporter* reporter) override;
    void newGame() override;
    void configure(const SearchSettings& settings) override;
    void clearHash() override;
    std::int64_t now() const override { return clock(); }
    const SearchProgress& progress() const override { return progress_; }

    bool configured() const { return !workers_.empty(); }
    const strong::TranspositionTable& table() const { return table_; }

    // The clock, in milliseconds (replaceable in tests).
    std::int64_t (*clock)() = nullptr;

   private:
    friend class strong::Worker;

    // The main worker's poll: the signals, the clock, the node limit.
    void poll();
    // A helper's poll: the node limit, which counts every thread's nodes.
    void pollNodes();
    // After a complete iteration of the main worker: reports its lines and
    // says whether the search is done.
    bool iterationDone(strong::Worker& main, int depth);
    void reportLines(strong::Worker& main, int depth, int lines, strong::Bound bound, int boundLine);
    // Reports the first line of the iteration under way, whose move is
    // played instead of the last complete iteration's.
    void reportUnfinished(strong::Worker& main, int depth);
    std::int64_t totalNodes() const;
    // The clock's limits, counted from the start of the search.
    void startClock();
    // After a complete depth: follows the best move, the score and the nodes
    // under the move, and scales the optimum once the depth is deep enough.
    void followTrend(const strong::Worker& main, int depth);
    // No new depth from here: the optimum as scaled, or under a fixed time
    // for the move the end of that time.
    void setSoftEnd();
    void helperLoop(int index, std::uint64_t seen);
    void stopHelpers();

    SearchSettings settings_;
    strong::TranspositionTable table_;
    std::vector<std::unique_ptr<strong::Worker>> workers_;
    int tableMb_ = 0;

    // One search's limits and state, set by run() before the helpers wake.
    SearchLimits limits_;
    SearchReporter* reporter_ = nullptr;
    // The network in use when the search began, held to its end.
    std::shared_ptr<const nnue::Network> network_;
    std::atomic<bool> stop_{false};
    std::int64_t startMs_ = 0;
    std::int64_t softEndMs_ = INT64_MAX;
    std::int64_t abortMs_ = INT64_MAX;
    // This search's share of the clock and how its depths went: the best
    // move of the last complete depth, the depths in a row it has held, the
    // scores of the last two depths, and the factor on the optimum.
    strong::TimeBudget time_;
    Move trendMove_;
    int stableDepths_ = 0;
    int trendScores_[2] = {0, 0};
    double optimumScale_ = 1.0;
    bool pondering_ = false;
    bool timed_ = false;
    int lines_ = 1;
    // Nodes each worker searches between two polls.
    std::int64_t pollStep_ = strong::POLL_NODES;
    // The main worker has finished its first depth: neither the node limit
    // nor the clock cuts that one short, so that every search has a line to
    // post and play.
    std::atomic<bool> firstDepthDone_{false};
    SearchProgress progress_;

    // The parked helpers: each runs the search of every new generation.
    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::uint64_t generation_ = 0;
    int running_ = 0;
    bool quit_ = false;
};

}  // namespace kestrova
