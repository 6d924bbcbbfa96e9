#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "driver/line_reader.h"

namespace kestrova {

// Standard input for a protocol that must see some lines while the engine
// thinks: one thread reads the lines and hands them to the command loop in
// the order they came, none lost. A watcher sees every line on the reading
// thread as it arrives (to interrupt a search at once); it returns false for
// the line after which the command loop ends, and nothing more is read. The
// loop must end only on that line or at the end of input, so that the reading
// thread has always finished when the queue goes.
class InputQueue {
   public:
    using Watcher = std::function<bool(LineReader::Result kind, const std::string& line)>;

    // Starts reading with the given reader, which may already have read the
    // first lines itself.
    InputQueue(LineReader& reader, Watcher watcher);
    ~InputQueue();
    InputQueue(const InputQueue&) = delete;
    InputQueue& operator=(const InputQueue&) = delete;

    // The next line, waiting for it; END or FAILED once input is over.
    LineReader::Result next(std::string& line);

   private:
    struct Entry {
        LineReader::Result kind;
        std::string line;
    };
    void readAll();

    LineReader& reader_;
    Watcher watcher_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Entry> entries_;
    std::thread thread_;
};

}  // namespace kestrova
