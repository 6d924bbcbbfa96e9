// Fuzz target: the whole UCI session, "uci" and then the input as its
// standard input, the output thrown away. The searches run on their own
// thread as they do in play, and the end of the input stops what is left.
//
// The search runs on the jumping clock of loop_input.h. A search by depth or
// node count is not bounded by the clock, so inputs that ask for more than
// MAX_DEPTH or MAX_NODES are not run.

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

#include "driver/session.h"
#include "driver/values.h"
#include "engine/game.h"
#include "loop_input.h"

namespace {

constexpr int MAX_DEPTH = 3;
constexpr int MAX_NODES = 20000;

// Whether a "go" line asks for a search the clock does not bound: deeper
// than MAX_DEPTH or longer than MAX_NODES (a "go" with neither, or with
// "infinite" or "ponder", ends on the clock or at the end of input).
bool asksUnboundedSearch(std::string_view input) {
    return kestrova::fuzzing::anyLine(input, [](const std::string& line) {
        std::string_view words[64];
        const std::size_t count = kestrova::splitWords(line, words, 64);
        if (count == 0 || words[0] != "go") return false;
        for (std::size_t i = 1; i + 1 < count; ++i) {
            const auto value = kestrova::parseInt32(words[i + 1]);
            if (words[i] == "depth" && (!value || *value > MAX_DEPTH)) return true;
            if (words[i] == "nodes" && (!value || *value > MAX_NODES)) return true;
        }
        return false;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (asksUnboundedSearch(input) || kestrova::fuzzing::choosesStrongSearch(input)) return -1;

    using namespace kestrova::fuzzing;
    LineByLine lines("uci\n" + std::string(input));
    std::istream in(&lines);
    std::ostringstream out;
    kestrova::Game game(replayableBook());
    restartClock();
    game.search.clock = &jumpingClock;
    kestrova::runSession(in, out, game);
    return 0;
}
