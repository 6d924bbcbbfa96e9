// Fuzz target: the whole UCI session, "uci" and then the input as its
// standard input, the output thrown away. The searches run on their own
// thread as they do in play, and end input stops whatever is left.
//
// The search's clock jumps ahead at every reading, by a step that grows by a
// quarter each time and starts again at a millisecond with every input line,
// so a timed search of any budget ends within about a hundred readings. A
// search by depth or node count is not bounded by the clock, so inputs that
// ask for more than MAX_DEPTH or MAX_NODES are not run.

#include <algorithm>
#include <atomic>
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
#include "driver/session.h"
#include "driver/values.h"
#include "engine/game.h"

namespace {

constexpr int MAX_DEPTH = 3;
constexpr int MAX_NODES = 20000;

// Read by the search thread, restarted by the input thread.
std::atomic<std::int64_t> now{0};
std::atomic<std::int64_t> step{1};

std::int64_t jumpingClock() {
    const std::int64_t s = step.load();
    step.store(std::min<std::int64_t>(s + s / 4 + 1, std::int64_t{1} << 40));
    return now += s;
}

// Serves "uci", then the input one line at a time, restarting the clock's
// step with each.
class LineByLine : public std::streambuf {
   public:
    explicit LineByLine(std::string_view text) : text_("uci\n" + std::string(text)) {}

   private:
    int_type underflow() override {
        if (next_ == text_.size()) return traits_type::eof();
        const std::size_t end = std::min(text_.find('\n', next_), text_.size() - 1) + 1;
        char* begin = text_.data();
        setg(begin + next_, begin + next_, begin + end);
        next_ = end;
        step = 1;
        return traits_type::to_int_type(*gptr());
    }

    std::string text_;
    std::size_t next_ = 0;
};

// Whether a "go" line asks for a search the clock does not bound: deeper
// than MAX_DEPTH or longer than MAX_NODES (a "go" with neither, or with
// "infinite" or "ponder", ends on the clock or at the end of input).
bool asksUnboundedSearch(std::string_view input) {
    std::istringstream in{std::string(input)};
    kestrova::LineReader reader(in);
    std::string line;
    for (;;) {
        const kestrova::LineReader::Result read = reader.next(line);
        if (read == kestrova::LineReader::Result::END) return false;
        if (read != kestrova::LineReader::Result::LINE) continue;
        std::string_view words[64];
        const std::size_t count = kestrova::splitWords(line, words, 64);
        if (count == 0 || words[0] != "go") continue;
        for (std::size_t i = 1; i + 1 < count; ++i) {
            const auto value = kestrova::parseInt32(words[i + 1]);
            if (words[i] == "depth" && (!value || *value > MAX_DEPTH)) return true;
            if (words[i] == "nodes" && (!value || *value > MAX_NODES)) return true;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (asksUnboundedSearch(input)) return -1;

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
    kestrova::runSession(in, out, game);
    return 0;
}
