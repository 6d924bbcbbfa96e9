#include "search/strong/strong_searcher.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "nnue/network_store.h"
#include "search/clock.h"
#include "search/poll_hook.h"

namespace kestrova {

using strong::Bound;
using strong::MATE_BOUND;
using strong::MATE_SCORE;
using strong::Worker;

StrongSearcher::StrongSearcher() : clock(&wallClockMillis) {}

StrongSearcher::~StrongSearcher() { stopHelpers(); }

void StrongSearcher::configure(const SearchSettings& settings) {
    const int hashMb = std::clamp(settings.hashMb, 1, SearchSettings::MAX_HASH_MB);
    const int threads = std::clamp(settings.threads, 1, SearchSettings::MAX_THREADS);
    settings_ = settings;
    settings_.hashMb = hashMb;
    settings_.threads = threads;
    if (hashMb != tableMb_) {
        table_.resize(hashMb);
        tableMb_ = hashMb;
    }
    if (static_cast<int>(workers_.size()) == threads) return;
    stopHelpers();
    workers_.clear();
    for (int i = 0; i < threads; ++i) workers_.push_back(std::make_unique<Worker>(i, *this));
    quit_ = false;
    // A helper waits for the first search after this one, however late it
    // gets to run.
    const std::uint64_t current = generation_;
    for (int i = 1; i < threads; ++i) helpers_.emplace_back([this, i, current] { helperLoop(i, current); });
}

void StrongSearcher::stopHelpers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : helpers_) t.join();
    helpers_.clear();
}

void StrongSearcher::helperLoop(int index, std::uint64_t seen) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
            if (quit_) return;
            seen = generation_;
        }
        workers_[index]->iterate();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --running_;
        }
        done_.notify_all();
    }
}

void StrongSearcher::newGame() {
    if (!configured()) return;
    table_.clear();
    for (auto& worker : workers_) worker->clearHeuristics();
}

void StrongSearcher::clearHash() {
    if (configured()) table_.clear();
}

std::int64_t StrongSearcher::totalNodes() const {
    std::int64_t total = 0;
    for (const auto& worker : workers_) total += worker->nodes();
    return total;
}

void StrongSearcher::startClock() {
    const std::int64_t cap = time_.maximumMs;
    abortMs_ = cap >= SearchLimits::NO_LIMIT / 2 ? INT64_MAX : startMs_ + std::max<std::int64_t>(cap, 1);
    setSoftEnd();
}

void StrongSearcher::setSoftEnd() {
    // A fixed time per move is searched to its end: new depths start until
    // the time is up, and the last one is cut short there.
    if (limits_.fixedMoveTime) {
        softEndMs_ = abortMs_;
        return;
    }
    softEndMs_ = startMs_ + strong::scaledOptimumMs(time_, optimumScale_);
}

void StrongSearcher::followTrend(const Worker& main, int depth) {
    const strong::RootMove& best = main.rootMove(0);
    stableDepths_ = depth > 1 && sameMove(best.move, trendMove_) ? stableDepths_ + 1 : 0;
    trendMove_ = best.move;
    // Against the mean of the two depths before, which evens out the swing
    // between odd and even depths.
    const int score = std::clamp(best.score, -MATE_BOUND, MATE_BOUND);
    const int before = depth > 2 ? (trendScores_[0] + trendScores_[1]) / 2 : depth > 1 ? trendScores_[0] : score;
    trendScores_[1] = trendScores_[0];
    trendScores_[0] = score;
    if (!time_.fromClock || depth < strong::SCALE_FROM_DEPTH) return;
    std::int64_t rootNodes = 0;
    for (int i = 0; i < main.rootCount(); ++i) rootNodes += main.rootMove(i).nodes;
    strong::IterationTrend trend;
    trend.stableDepths = stableDepths_;
    trend.scoreDrop = before - score;
    trend.bestMoveNodeShare = rootNodes > 0 ? static_cast<double>(best.nodes) / static_cast<double>(rootNodes) : 1.0;
    optimumScale_ = strong::optimumScale(trend);
    if (timed_) setSoftEnd();
}

void StrongSearcher::poll() {
    runSearchPollHook();
    const SearchSignals* signals = limits_.signals;
    if (signals != nullptr) {
        if (signals->stop.load(std::memory_order_relaxed)) stop_.store(true, std::memory_order_relaxed);
        if (pondering_) {
            const std::int64_t hit = signals->ponderHitMs.load(std::memory_order_relaxed);
            // The time spent pondering on the move played counts: the clock
            // runs from the start of the search.
            if (hit != SearchSignals::NOT_YET) {
                pondering_ = false;
                timed_ = true;
                startClock();
            }
        }
    }
    // Only a stop signal cuts the first depth short: it takes a moment, and
    // without it there is no line to post and no move chosen by the search.
    const std::int64_t nodes = totalNodes();
    const bool pastFirst = firstDepthDone_.load(std::memory_order_relaxed);
    if (limits_.nodes > 0 && nodes >= limits_.nodes && pastFirst) stop_.store(true, std::memory_order_relaxed);
    if (timed_ && pastFirst && clock() >= abortMs_) stop_.store(true, std::memory_order_relaxed);
    if (limits_.trackProgress) {
        progress_.nodes.store(nodes, std::memory_order_relaxed);
        progress_.totalMoves.store(workers_[0]->rootCount(), std::memory_order_relaxed);
    }
}

void StrongSearcher::pollNodes() {
    if (limits_.nodes <= 0 || totalNodes() < limits_.nodes) return;
    // The limit is reached before the main worker has finished its first
    // depth: this helper waits for it, so that the nodes it would search
    // meanwhile neither count against the limit nor take the main worker's
    // processor.
    while (!firstDepthDone_.load(std::memory_order_relaxed) && !stop_.load(std::memory_order_relaxed)) {
        std::this_thread::yield();
    }
    stop_.store(true, std::memory_order_relaxed);
}

void StrongSearcher::reportLines(Worker& main, int depth, int lines, Bound bound, int boundLine) {
    if (reporter_ == nullptr) return;
    const std::int64_t elapsed = clock() - startMs_;
    // Bounds of a window that failed are told only in a long search.
    if (bound != Bound::EXACT && elapsed < 3000) return;
    const std::int64_t nodes = totalNodes();
    const int hashFull = table_.hashFull();
    for (int k = 0; k < lines; ++k) {
        const strong::RootMove& rm = main.rootMove(k);
        if (rm.score == -strong::INFINITE_SCORE) continue;
        IterationInfo info;
        info.depth = depth;
        info.score = rm.score;
        info.elapsedMs = elapsed;
        info.nodes = nodes;
        info.pv = rm.pv;
        info.pvLength = rm.pvLength;
        info.selDepth = std::max(rm.selDepth, 1);
        info.multiPv = lines_ > 1 ? k + 1 : 0;
        info.hashFull = hashFull;
        info.bound = k != boundLine ? 0 : bound == Bound::LOWER ? 1 : bound == Bound::UPPER ? -1 : 0;
        reporter_->iterationFinished(info);
    }
}

void StrongSearcher::reportUnfinished(Worker& main, int depth) {
    if (reporter_ == nullptr) return;
    const strong::RootMove& rm = main.rootMove(0);
    IterationInfo info;
    info.depth = depth;
    info.score = rm.score;
    info.elapsedMs = clock() - startMs_;
    info.nodes = totalNodes();
    info.pv = rm.pv;
    info.pvLength = rm.pvLength;
    info.selDepth = std::max(rm.selDepth, 1);
    info.multiPv = lines_ > 1 ? 1 : 0;
    info.hashFull = table_.hashFull();
    info.bound = rm.bound == Bound::LOWER ? 1 : rm.bound == Bound::UPPER ? -1 : 0;
    reporter_->iterationFinished(info);
}

bool StrongSearcher::iterationDone(Worker& main, int depth) {
    reportLines(main, depth, lines_, Bound::EXACT, -1);
    firstDepthDone_.store(true, std::memory_order_relaxed);
    if (limits_.nodes > 0 && totalNodes() >= limits_.nodes) return true;
    if (limits_.trackProgress) progress_.depth.store(depth, std::memory_order_relaxed);
    const int score = main.rootMove(0).score;
    const int mateDistance = MATE_SCORE - std::abs(score);  // plies
    if (limits_.mate > 0 && score >= MATE_BOUND && (mateDistance + 1) / 2 <= limits_.mate) return true;
    followTrend(main, depth);
    if (!timed_) return false;
    if (clock() >= softEndMs_) return true;
    // A proven mate, or a single legal move, needs no deeper look.
    if (std::abs(score) >= MATE_BOUND && depth >= mateDistance + 2) return true;
    return main.rootCount() == 1 && depth >= 4;
}

SearchResult StrongSearcher::run(Board& board, const SearchLimits& limits, SearchReporter* reporter) {
    if (!configured()) configure(settings_);
    limits_ = limits;
    reporter_ = reporter;
    network_ = nnue::currentNetwork();
    startMs_ = clock();
    stop_.store(false, std::memory_order_relaxed);
    firstDepthDone_.store(false, std::memory_order_relaxed);
    // Under a node limit all the threads together overshoot it by a
    // thirty-second at most.
    const std::int64_t threads = std::max<std::int64_t>(1, static_cast<std::int64_t>(workers_.size()));
    pollStep_ = limits.nodes > 0 ? std::clamp<std::int64_t>(limits.nodes / (32 * threads), 1, strong::POLL_NODES)
                                 : strong::POLL_NODES;
    pondering_ = limits.ponder;
    timed_ = false;
    softEndMs_ = INT64_MAX;
    abortMs_ = INT64_MAX;
    time_ = strong::timeBudget(limits);
    trendMove_ = NO_MOVE;
    stableDepths_ = 0;
    optimumScale_ = 1.0;
    const bool fixed = limits.depth >= 1 || limits.nodes > 0;
    if (!fixed && !limits.ponder && !limits.infinite && limits.mate <= 0) {
        timed_ = true;
        startClock();
    } else if (!fixed && limits.mate > 0 && !limits.infinite && !limits.ponder && limits.budgetMs > 0) {
        timed_ = true;
        startClock();
    } else if (fixed && !limits.infinite && !limits.ponder && limits.hardLimitMs != SearchLimits::NO_LIMIT) {
        // A depth or node limit on a clock: the clock still decides when no
        // new depth starts and when the search ends, as on the timed path.
        timed_ = true;
        startClock();
    }
    progress_.nodes.store(0, std::memory_order_relaxed);
    progress_.depth.store(0, std::memory_order_relaxed);
    progress_.currentMove.store(-1, std::memory_order_relaxed);

    // A search of a fixed size starts from nothing, so that it gives the same
    // result whatever was searched before. On a clock, whose reading makes
    // the result vary anyway, the hash is kept: emptying a large one would
    // spend the clock's time (a 4 GB hash takes tens of milliseconds).
    // The histories go on from move to move as the hash does; a new game
    // and a search of a fixed size start them afresh.
    if (fixed && !timed_) newGame();
    table_.newSearch();
    for (auto& worker : workers_) worker->prepare(board, limits, *network_);
    Worker& main = *workers_[0];
    lines_ = std::clamp(limits.multiPv, 1, std::max(1, main.rootCount()));
    progress_.totalMoves.store(main.rootCount(), std::memory_order_relaxed);
    progress_.movesLeft.store(main.rootCount(), std::memory_order_relaxed);

    SearchResult result;
    if (main.rootCount() == 0) {
        result.score = board.sideToMoveInCheck() ? -MATE_SCORE : 0;
        result.elapsedMs = clock() - startMs_;
        return result;
    }

    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = static_cast<int>(workers_.size()) - 1;
        ++generation_;
    }
    wake_.notify_all();
    main.iterate();
    result.aborted = stop_.load(std::memory_order_relaxed);
    stop_.store(true, std::memory_order_relaxed);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return running_ == 0; });
    }

    // The move and the reply are those of the last line posted: the last
    // complete iteration's, or the line of an iteration cut short whose move
    // has beaten it, which is posted now.
    const strong::RootMove& best = main.rootMove(0);
    const bool unfinished = limits.keepUnfinishedBest && main.completedDepth() > 0 &&
                            best.score != -strong::INFINITE_SCORE && best.pvLength > 0 &&
                            !sameMove(best.move, main.lastBest);
    if (main.completedDepth() == 0 || main.lastBest.isNone() || unfinished) {
        result.bestMove = best.move;
        result.ponderMove = best.pvLength > 1 ? best.pv[1] : NO_MOVE;
        result.score = best.score == -strong::INFINITE_SCORE ? main.lastScore : best.score;
        if (unfinished) reportUnfinished(main, main.completedDepth() + 1);
    } else {
        result.bestMove = main.lastBest;
        result.ponderMove = main.lastPonder;
        result.score = main.lastScore;
    }
    result.depth = main.completedDepth();
    result.nodes = totalNodes();
    result.elapsedMs = clock() - startMs_;
    if (limits.trackProgress) progress_.nodes.store(result.nodes, std::memory_order_relaxed);
    return result;
}

}  // namespace kestrova
