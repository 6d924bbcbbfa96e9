// Fuzz target: the whole XBoard command loop, the input as its standard
// input and the output thrown away.
//
// The search runs on the jumping clock of loop_input.h. A fixed depth is not
// bounded by the clock, so inputs that set one above MAX_FIXED_DEPTH are not
// run.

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

#include "driver/values.h"
#include "driver/xboard.h"
#include "engine/game.h"
#include "loop_input.h"

namespace {

constexpr int MAX_FIXED_DEPTH = 3;

// Whether a line the loop will carry out asks for a fixed depth above the limit.
bool asksDeepFixedSearch(std::string_view input) {
    return kestrova::fuzzing::anyLine(input, [](const std::string& line) {
        if (!line.starts_with("sd")) return false;
        std::string_view words[2];
        if (kestrova::splitWords(line, words, 2) < 2) return false;
        const auto depth = kestrova::parseInt32(words[1]);
        return depth && *depth > MAX_FIXED_DEPTH;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (asksDeepFixedSearch(input) || kestrova::fuzzing::choosesStrongSearch(input)) return -1;

    using namespace kestrova::fuzzing;
    LineByLine lines{std::string(input)};
    std::istream in(&lines);
    std::ostringstream out;
    kestrova::Game game(replayableBook());
    restartClock();
    game.search.clock = &jumpingClock;
    kestrova::XBoard(in, out, game).run();
    return 0;
}
