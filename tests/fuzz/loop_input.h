#pragma once

// What the command-loop fuzz targets share: a clock that jumps ahead at every
// reading, input served one line at a time (restarting the clock's step with
// each), a game whose searches fit a fuzzer, and a book that draws from a
// fixed sequence so a finding replays exactly.
//
// The clock's step grows by a quarter at every reading and starts again at a
// millisecond with every input line, so a timed search of any budget ends
// within about a hundred readings while short budgets still see several
// iterations.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>

#include "book/book.h"
#include "engine/game.h"
#include "nnue/network_store.h"

namespace kestrova::fuzzing {

// Read by the search (on its own thread under UCI), restarted by the input.
inline std::atomic<std::int64_t> clockNow{0};
inline std::atomic<std::int64_t> clockStep{1};

inline std::int64_t jumpingClock() {
    const std::int64_t step = clockStep.load();
    clockStep.store(std::min<std::int64_t>(step + step / 4 + 1, std::int64_t{1} << 40));
    return clockNow += step;
}

inline void restartClock() {
    clockNow = 0;
    clockStep = 1;
}

// Serves the text one line at a time and restarts the clock's step with each.
class LineByLine : public std::streambuf {
   public:
    explicit LineByLine(std::string text) : text_(std::move(text)) {}

   private:
    int_type underflow() override {
        if (next_ == text_.size()) return traits_type::eof();
        const std::size_t end = std::min(text_.find('\n', next_), text_.size() - 1) + 1;
        char* begin = text_.data();
        setg(begin + next_, begin + next_, begin + end);
        next_ = end;
        clockStep = 1;
        return traits_type::to_int_type(*gptr());
    }

    std::string text_;
    std::size_t next_ = 0;
};

// Puts both searches of the game on the jumping clock and keeps the strong
// one small: an input may ask for gigabytes of hash or many threads, and
// gets a megabyte and one thread (one thread also keeps a finding
// replayable). Each input starts with the built-in network, whatever file
// an input before it chose.
inline void fitForFuzzing(Game& game) {
    restartClock();
    nnue::useNetwork("");
    game.search.clock = &jumpingClock;
    game.strongObject->clock = &jumpingClock;
    game.hashCapMb = 1;
    game.threadCap = 1;
}

inline std::unique_ptr<OpeningBook> replayableBook() {
    auto draws = std::make_shared<std::uint32_t>(0);
    return std::make_unique<OpeningBook>([draws] {
        *draws = *draws * 1664525u + 1013904223u;
        return (*draws >> 8) / 16777216.0;
    });
}

}  // namespace kestrova::fuzzing
