// Fuzz target: the whole XBoard command loop, the input as its standard
// input and the output thrown away.
//
// The search's clock jumps ahead at every reading, by a step that grows by a
// quarter each time and starts again at a millisecond with every input line,
// so a timed search of any budget ends within about a hundred readings while
// short budgets still see several iterations. A fixed depth is not bounded
// by the clock, so inputs that set one above MAX_FIXED_DEPTH are not run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "book/book.h"
#include "driver/line_reader.h"
#include "driver/values.h"
#include "driver/xboard.h"
#include "engine/game.h"

namespace {

constexpr int MAX_FIXED_DEPTH = 3;

std::int64_t now = 0;
std::int64_t step = 1;

std::int64_t jumpingClock() {
    now += step;
    step = std::min<std::int64_t>(step + step / 4 + 1, std::int64_t{1} << 40);
    return now;
}

// Serves the input one line at a time and restarts the clock's step with each.
class LineByLine : public std::streambuf {
   public:
    explicit LineByLine(std::string_view text) : text_(text) {}

   private:
    int_type underflow() override {
        if (next_ == text_.size()) return traits_type::eof();
        const std::size_t end = std::min(text_.find('\n', next_), text_.size() - 1) + 1;
        char* begin = const_cast<char*>(text_.data());
        setg(begin + next_, begin + next_, begin + end);
        next_ = end;
        step = 1;
        return traits_type::to_int_type(*gptr());
    }

    std::string_view text_;
    std::size_t next_ = 0;
};

// Whether a line the loop will carry out asks for a fixed depth above the limit.
bool asksDeepFixedSearch(std::string_view input) {
    std::istringstream in{std::string(input)};
    kestrova::LineReader reader(in);
    std::string line;
    for (;;) {
        const kestrova::LineReader::Result read = reader.next(line);
        if (read == kestrova::LineReader::Result::END) return false;
        if (read != kestrova::LineReader::Result::LINE || !line.starts_with("sd")) continue;
        std::string_view words[2];
        if (kestrova::splitWords(line, words, 2) < 2) continue;
        const auto depth = kestrova::parseInt32(words[1]);
        if (depth && *depth > MAX_FIXED_DEPTH) return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (asksDeepFixedSearch(input)) return -1;

    LineByLine lines(input);
    std::istream in(&lines);
    std::ostringstream out;
    // The book draws from a fixed sequence, so a finding replays exactly.
    std::uint32_t draws = 0;
    auto book = std::make_unique<kestrova::OpeningBook>([&draws] {
        draws = draws * 1664525u + 1013904223u;
        return (draws >> 8) / 16777216.0;
    });
    kestrova::Game game(std::move(book));
    now = 0;
    step = 1;
    game.search.clock = &jumpingClock;
    kestrova::XBoard(in, out, game).run();
    return 0;
}
