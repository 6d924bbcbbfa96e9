#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "driver/input_queue.h"
#include "search/search_result.h"

namespace kestrova {

// One search at a time on a thread of its own, while the command loop goes on
// reading: UCI's "go" and XBoard's analysis. The loop starts a job, may stop
// it or send the ponderhit, and waits for it before it touches the game.
//
// Built without threads (KESTROVA_NO_THREADS) the job runs in start, to its
// end: the input is read at the search's polls, and what the loop would do
// meanwhile the job has to arrange (UCI holds the input queue). A stop or
// ponderhit then comes from within the job.
class SearchThread {
   public:
#ifdef KESTROVA_NO_THREADS
    static constexpr bool CONCURRENT = false;
#else
    static constexpr bool CONCURRENT = true;
#endif

    explicit SearchThread(SearchSignals& signals) : signals_(signals) {}
    ~SearchThread() { stopAndWait(); }
    SearchThread(const SearchThread&) = delete;
    SearchThread& operator=(const SearchThread&) = delete;

    // Clears the signals and runs the job; a job still running is stopped
    // and waited for first.
    void start(std::function<void()> job);
    // The same for a job that runs while the loop would go on reading:
    // without threads the job runs here, and the lines its polls read go to
    // whileRunning (as InputQueue::hold takes them) until it ends.
    void start(std::function<void()> job, InputQueue* input, InputQueue::Handler whileRunning);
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
#ifndef KESTROVA_NO_THREADS
    std::thread thread_;
#endif
};

}  // namespace kestrova
