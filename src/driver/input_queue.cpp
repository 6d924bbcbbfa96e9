/*
 * Lines travel from the reader through the watcher, then through the handler if one is held, into
 * a deque that next() empties from the front. With threads, readAll() fills the deque under the
 * mutex and next() sleeps on the condition variable; without them, readOne() does the same work
 * when next() or a search poll calls it. Either way the entries end with an END or FAILED that
 * stays in place.
 */
#include "driver/input_queue.h"

#include <iterator>
#include <utility>

#include "search/poll_hook.h"

namespace kestrova {

#ifdef KESTROVA_NO_THREADS

InputQueue::InputQueue(LineReader& reader, Watcher watcher) : reader_(reader), watcher_(std::move(watcher)) {
    // The hook keeps a bare pointer to this queue, so the destructor has to clear it before the
    // queue goes.
    searchPollHook = {&InputQueue::readFromSearch, this};
}

InputQueue::~InputQueue() { searchPollHook = {}; }

// What the reading thread does with each line, one line at a time.
void InputQueue::readOne() {
    Entry entry;
    entry.kind = reader_.next(entry.line);
    const bool over = entry.kind == LineReader::Result::END || entry.kind == LineReader::Result::FAILED;
    const bool watched = watcher_(entry.kind, entry.line);
    const bool more = !over && watched;
    // The handler is called before "over" is tested, so it sees the end of input too, though its
    // answer cannot drop it.
    if (!handler_ || handler_(entry.kind, entry.line) || over) entries_.push_back(std::move(entry));
    if (!more && !over) {
        if (handler_) handler_(LineReader::Result::END, {});
        entries_.push_back({LineReader::Result::END, {}});
    }
    if (!more) over_ = true;
}

bool InputQueue::readFromSearch(void* queue, bool wait) {
    InputQueue& self = *static_cast<InputQueue*>(queue);
    // A waiting poll blocks for one line; the loop below then takes only what can be read without
    // blocking.
    if (wait && !self.over_) self.readOne();
    while (!self.over_ && self.reader_.ready()) self.readOne();
    return !self.over_;
}

#else

// thread_ is the last member declared, so the mutex, deque and handler exist before readAll() can
// touch them.
InputQueue::InputQueue(LineReader& reader, Watcher watcher)
    : reader_(reader), watcher_(std::move(watcher)), thread_([this] { readAll(); }) {}

InputQueue::~InputQueue() { thread_.join(); }

void InputQueue::readAll() {
    for (;;) {
        Entry entry;
        entry.kind = reader_.next(entry.line);
        const bool over = entry.kind == LineReader::Result::END || entry.kind == LineReader::Result::FAILED;
        // The watcher runs before the lock is taken, so it need not wait for a handler working
        // through the queue in hold().
        const bool watched = watcher_(entry.kind, entry.line);
        const bool more = !over && watched;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // The end of input always stays: the loop must find it.
            if (!handler_ || handler_(entry.kind, entry.line) || over) entries_.push_back(std::move(entry));
            // Past the last line the loop finds the end of input.
            if (!more && !over) {
                if (handler_) handler_(LineReader::Result::END, {});
                entries_.push_back({LineReader::Result::END, {}});
            }
        }
        arrived_.notify_one();
        if (!more) return;
    }
}

#endif

void InputQueue::hold(Handler handler) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Setting the handler and passing it the queued lines under one lock keeps the order: a line
    // arriving meanwhile waits for the mutex and comes after them.
    handler_ = std::move(handler);
    for (auto it = entries_.begin(); it != entries_.end();) {
        const bool over = it->kind == LineReader::Result::END || it->kind == LineReader::Result::FAILED;
        it = handler_(it->kind, it->line) || over ? std::next(it) : entries_.erase(it);
    }
}

void InputQueue::release() {
    const std::lock_guard<std::mutex> lock(mutex_);
    handler_ = nullptr;
}

LineReader::Result InputQueue::next(std::string& line) {
#ifdef KESTROVA_NO_THREADS
    while (entries_.empty()) readOne();
#else
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait(lock, [this] { return !entries_.empty(); });
#endif
    Entry& entry = entries_.front();
    const LineReader::Result kind = entry.kind;
    line = std::move(entry.line);
    // The last entry stays, so that asking again past the end gets it again.
    if (kind == LineReader::Result::END || kind == LineReader::Result::FAILED) {
        // A moved-from string has unspecified contents; clearing it makes a repeated call at the
        // end return an empty line.
        entry.line.clear();
    } else {
        entries_.pop_front();
    }
    return kind;
}

}  // namespace kestrova
