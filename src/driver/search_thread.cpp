#include "driver/search_thread.h"

#include <utility>

#include "search/poll_hook.h"

namespace kestrova {

#ifdef KESTROVA_NO_THREADS

void SearchThread::start(std::function<void()> job) {
    signals_.stop = false;
    signals_.ponderHitMs = SearchSignals::NOT_YET;
    running_ = true;
    job();
    running_ = false;
}

void SearchThread::start(std::function<void()> job, InputQueue* input, InputQueue::Handler whileRunning) {
    if (input != nullptr) input->hold(std::move(whileRunning));
    start(std::move(job));
    if (input != nullptr) input->release();
}

// Only a job can be stopped: the job that reads the stop at its poll.
void SearchThread::stopAndWait() {
    if (running_) signals_.stop = true;
}

void SearchThread::wait() {}

void SearchThread::ponderHit(std::int64_t nowMs) { signals_.ponderHitMs = nowMs; }

// The input is read here until it brings the stop (or ponderhit), or ends.
void SearchThread::holdUntilStopped(bool orPonderhit) {
    while (!signals_.stop.load() && !(orPonderhit && signals_.ponderHitMs.load() != SearchSignals::NOT_YET)) {
        if (!runSearchPollHook(true)) return;
    }
}

#else

void SearchThread::start(std::function<void()> job) {
    // The old job must be gone before the signals are cleared, or it could miss its stop.
    stopAndWait();
    signals_.stop = false;
    signals_.ponderHitMs = SearchSignals::NOT_YET;
    running_ = true;
    thread_ = std::thread([this, job = std::move(job)] {
        job();
        running_ = false;
    });
}

// The loop goes on reading while the job runs: its lines wait for it.
void SearchThread::start(std::function<void()> job, InputQueue*, InputQueue::Handler) { start(std::move(job)); }

void SearchThread::stopAndWait() {
    if (!thread_.joinable()) return;
    {
        // Under the lock, so that a job about to hold sees it or is woken.
        const std::lock_guard<std::mutex> lock(mutex_);
        signals_.stop = true;
    }
    released_.notify_all();
    thread_.join();
}

void SearchThread::wait() {
    if (thread_.joinable()) thread_.join();
}

void SearchThread::ponderHit(std::int64_t nowMs) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        signals_.ponderHitMs = nowMs;
    }
    released_.notify_all();
}

void SearchThread::holdUntilStopped(bool orPonderhit) {
    std::unique_lock<std::mutex> lock(mutex_);
    released_.wait(lock, [&] {
        return signals_.stop.load() || (orPonderhit && signals_.ponderHitMs.load() != SearchSignals::NOT_YET);
    });
}

#endif

}  // namespace kestrova
