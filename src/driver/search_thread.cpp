/*
 * Runs each job on a new thread and passes it stop and ponderhit through shared signals, with a
 * condition variable for a job that must hold its answer.
 */
#include "driver/search_thread.h"

#include <utility>

namespace kestrova {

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
    // The signals are tested before sleeping, so one sent earlier ends the wait at once.
    released_.wait(lock, [&] {
        return signals_.stop.load() || (orPonderhit && signals_.ponderHitMs.load() != SearchSignals::NOT_YET);
    });
}

}  // namespace kestrova
