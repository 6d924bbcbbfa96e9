#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "search/search_result.h"

namespace kestrova {

// One search at a time on a thread of its own, while the command loop goes on
// reading: UCI's "go" and XBoard's analysis. The loop starts a job, may stop
// it or send the ponderhit, and waits for it before it touches the game.
class SearchThread {
   public:
    explicit SearchThread(SearchSignals& signals) : signals_(signals) {}
    ~SearchThread() { stopAndWait(); }
    SearchThread(const SearchThread&) = delete;
    SearchThread& operator=(const SearchThread&) = delete;

    // Clears the signals and runs the job; a job still running is stopped
    // and waited for first.
    void start(std::function<void()> job);
    // Sets the stop signal and waits for the job to end.
    void stopAndWait();
    // Waits for the job to end by itself.
    void wait();
    // Whether a job is still at work (it may end at any moment).
    bool running() const { return running_.load(); }
    // The ponderhit at the given clock reading.
    void ponderHit(std::int64_t nowMs);

    // On the job's thread: after a search that ended before the front end
    // let it answer, waits for the stop signal (or the ponderhit too).
    void holdUntilStopped(bool orPonderhit);

   private:
    SearchSignals& signals_;
    std::mutex mutex_;
    std::condition_variable released_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace kestrova
