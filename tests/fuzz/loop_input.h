#pragma once

// What the command-loop fuzz targets share: a clock that jumps ahead at every
// reading, input served one line at a time (restarting the clock's step with
// each), and a book that draws from a fixed sequence so a finding replays
// exactly.
//
// The clock's step grows by a quarter at every reading and starts again at a
// millisecond with every input line, so a timed search of any budget ends
// within about a hundred readings while short budgets still see several
// iterations.

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "book/book.h"
#include "driver/line_reader.h"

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

// Whether any whole line of the input, read as the command loop reads it,
// satisfies the test.
template <typename Test>
bool anyLine(std::string_view input, Test test) {
    std::istringstream in{std::string(input)};
    LineReader reader(in);
    std::string line;
    for (;;) {
        const LineReader::Result read = reader.next(line);
        if (read == LineReader::Result::END) return false;
        if (read == LineReader::Result::LINE && test(line)) return true;
    }
}

// Whether a line names the strong search ("option Search=strong", "setoption
// name Search value strong", in any case) or limited strength, which plays
// it too. That search runs on the real clock, with threads and a hash that
// the input may size up to gigabytes: such inputs are not run.
inline bool choosesStrongSearch(std::string_view input) {
    return anyLine(input, [](std::string line) {
        for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return line.find("strong") != std::string::npos || line.find("limitstrength") != std::string::npos;
    });
}

inline std::unique_ptr<OpeningBook> replayableBook() {
    auto draws = std::make_shared<std::uint32_t>(0);
    return std::make_unique<OpeningBook>([draws] {
        *draws = *draws * 1664525u + 1013904223u;
        return (*draws >> 8) / 16777216.0;
    });
}

}  // namespace kestrova::fuzzing
