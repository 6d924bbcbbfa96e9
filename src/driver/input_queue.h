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
//
// Built without threads (KESTROVA_NO_THREADS) nothing reads ahead: the loop
// reads when it asks for a line, and a search reads at its polls (the
// search's poll hook) whatever has come meanwhile, each line going through
// the watcher and the handler as it would on the reading thread.
class InputQueue {
   public:
    using Watcher = std::function<bool(LineReader::Result kind, const std::string& line)>;

    // Starts reading with the given reader, which may already have read the
    // first lines itself. The watcher sees the end of input too; what it
    // returns for it does not matter.
    InputQueue(LineReader& reader, Watcher watcher);
    ~InputQueue();
    InputQueue(const InputQueue&) = delete;
    InputQueue& operator=(const InputQueue&) = delete;

    // The next line, waiting for it; END or FAILED once input is over.
    LineReader::Result next(std::string& line);

    // While the command loop cannot take lines (it waits for a search), the
    // handler sees, in order, every line still queued and every line that
    // arrives, the end of input included; it returns whether the line stays
    // in the queue for the loop. It runs under the queue's lock, on the
    // calling thread for the lines queued and on the reading thread for the
    // rest, until release.
    using Handler = std::function<bool(LineReader::Result kind, const std::string& line)>;
    void hold(Handler handler);
    void release();

   private:
    struct Entry {
        LineReader::Result kind;
        std::string line;
    };
#ifdef KESTROVA_NO_THREADS
    // Reads one line (waiting for it) into the queue.
    void readOne();
    static bool readFromSearch(void* queue, bool wait);
    bool over_ = false;
#else
    void readAll();
#endif

    LineReader& reader_;
    Watcher watcher_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Entry> entries_;
    Handler handler_;
#ifndef KESTROVA_NO_THREADS
    std::thread thread_;
#endif
};

}  // namespace kestrova
