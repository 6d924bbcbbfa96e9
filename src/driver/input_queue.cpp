#include "driver/input_queue.h"

#include <utility>

namespace kestrova {

InputQueue::InputQueue(LineReader& reader, Watcher watcher)
    : reader_(reader), watcher_(std::move(watcher)), thread_([this] { readAll(); }) {}

InputQueue::~InputQueue() { thread_.join(); }

void InputQueue::readAll() {
    for (;;) {
        Entry entry;
        entry.kind = reader_.next(entry.line);
        const bool over = entry.kind == LineReader::Result::END || entry.kind == LineReader::Result::FAILED;
        const bool more = !over && watcher_(entry.kind, entry.line);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            entries_.push_back(std::move(entry));
            // Past the last line the loop finds the end of input.
            if (!more && !over) entries_.push_back({LineReader::Result::END, {}});
        }
        arrived_.notify_one();
        if (!more) return;
    }
}

LineReader::Result InputQueue::next(std::string& line) {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait(lock, [this] { return !entries_.empty(); });
    Entry& entry = entries_.front();
    const LineReader::Result kind = entry.kind;
    line = std::move(entry.line);
    // The last entry stays, so that asking again past the end gets it again.
    if (kind == LineReader::Result::END || kind == LineReader::Result::FAILED) {
        entry.line.clear();
    } else {
        entries_.pop_front();
    }
    return kind;
}

}  // namespace kestrova
